// Persistent objects and the class registry.
#include "core/registry.h"

// Keeps one list of class entries sorted by name and derives class ids from the places in it.
// Registration inserts an entry and rewrites the id variables from there on; lookup by id indexes
// the list, lookup by name searches it. The first registration creates the list, so earlier
// lookups answer null or 0.
RegisterArray* gRegisterArray = nullptr;

QELRegisterClass::QELRegisterClass(const char* name, uint16_t* classIdVariable, ClassFactory factory)
    : fName(name), fFactory(factory), fClassId(classIdVariable) {
    RegisterArray::global().add(name, classIdVariable, factory);
}

// For add's own entries: the public constructor calls add, which would recurse without end.
QELRegisterClass::QELRegisterClass(const char* name, uint16_t* classIdVariable, ClassFactory factory,
                                   Unregistered)
    : fName(name), fFactory(factory), fClassId(classIdVariable) {}

const SortKey& RegisterArray::keyOf(SmartObject* item) const {
    return static_cast<QELRegisterClass*>(item)->nameKey();
}

int16_t RegisterArray::add(const char* name, uint16_t* classIdVariable, ClassFactory factory) {
    auto* entry = new QELRegisterClass(name, classIdVariable, factory, QELRegisterClass::Unregistered{});
    int16_t index = insertSorted(entry);
    if (index < 0) return index;
    // Later entries moved up one place: a name inserted at index 0 takes id 1, and the former id 1
    // becomes 2.
    for (int i = index; i < count(); ++i) {
        if (uint16_t* id = entryAt(i)->classIdVariable()) *id = uint16_t(i + 1);
    }
    return index;
}

QELRegisterClass* RegisterArray::findById(uint16_t id) const {
    return id >= 1 && id <= count() ? entryAt(id - 1) : nullptr;
}

QELRegisterClass* RegisterArray::findByName(const char* name) const {
    return static_cast<QELRegisterClass*>(find(CharSortKey(name)));
}

RegisterArray& RegisterArray::global() {
    if (!gRegisterArray) gRegisterArray = new RegisterArray();
    return *gRegisterArray;
}

QELRegisterClass* FindRegisteredClass(uint16_t classId) {
    return gRegisterArray ? gRegisterArray->findById(classId) : nullptr;
}

QELRegisterClass* FindRegisteredClassByName(const char* name) {
    return gRegisterArray ? gRegisterArray->findByName(name) : nullptr;
}

int RegisteredClassCount() { return gRegisterArray ? gRegisterArray->count() : 0; }
