/** @file registry.h Persistent objects and the class registry. Every class that is saved
 *  derives from TextFileObject and registers its name, a factory and its 16-bit class-id
 *  variable through one static QELRegisterClass; the ids are the 1-based positions of the
 *  names in byte order, so they are complete before the program's entry function runs.
 *  The object streams create objects by class id, the text format by name. Registration
 *  runs in static initialisers; everything else on the main thread. */
#pragma once
#include <cstdint>

#include "core/arrays.h"
#include "core/smartobject.h"

class BinaryObjectReader;
class BinaryObjectWriter;
class TextStructure;
class TextObjectWriter;

/** A SmartObject with its index in the object stream being written (0: not written yet). */
class FileObject : public SmartObject {
public:
    FileObject() = default;
    /** A copy is a new object to any stream: it starts unwritten, even while its source
     *  is part of a stream being written. */
    FileObject(const FileObject& other) : SmartObject(other) {}
    /** Assignment keeps the target's own file index. */
    FileObject& operator=(const FileObject&) { return *this; }
    ~FileObject() override = default;

    uint16_t fileIndex() const { return fFileIndex; }
    void setFileIndex(uint16_t index) { fFileIndex = index; }

private:
    uint16_t fFileIndex = 0;
};

/** Base of every persistent class: its class id and its binary and text forms. */
class TextFileObject : public FileObject {
public:
    TextFileObject() = default;
    TextFileObject(const TextFileObject& other) = default;
    TextFileObject& operator=(const TextFileObject&) = default;
    ~TextFileObject() override = default;

    /** The class's id (the value of its registered class-id variable). */
    virtual uint16_t getClassId() const = 0;
    /** Reads the object's fields, exactly as writeBinary wrote them. */
    virtual void readBinary(BinaryObjectReader& reader) = 0;
    /** Writes the object's fields. */
    virtual void writeBinary(BinaryObjectWriter& writer) = 0;
    /** Reads the fields of the object's text form. */
    virtual void readText(TextStructure& structure) = 0;
    /** Writes them. */
    virtual void writeText(TextObjectWriter& writer) = 0;
};

/** Makes a new, default-constructed object of a class (reference count 0). */
using ClassFactory = SmartObject* (*)();

/** The factory of class T. */
template <class T>
SmartObject* NewObjectOf() {
    return new T();
}

/** One registered class. A static instance per persistent class registers it. */
class QELRegisterClass : public SmartObject {
public:
    /** Registers the class in the global registry and renumbers the class ids. */
    QELRegisterClass(const char* name, uint16_t* classIdVariable, ClassFactory factory);
    QELRegisterClass(const QELRegisterClass& other) = default;
    ~QELRegisterClass() override = default;

    const char* name() const { return fName.text(); }
    const CharSortKey& nameKey() const { return fName; }
    uint16_t* classIdVariable() const { return fClassId; }
    /** A new object of the class, or null when the class has no factory. */
    SmartObject* create() const { return fFactory ? fFactory() : nullptr; }

private:
    friend class RegisterArray;
    struct Unregistered {};
    QELRegisterClass(const char* name, uint16_t* classIdVariable, ClassFactory factory, Unregistered);

    CharSortKey fName;
    ClassFactory fFactory;
    uint16_t* fClassId;
};

/** The registered classes in byte order of their names. */
class RegisterArray : public SortedArray {
public:
    static constexpr int16_t kGrowStep = 5;

    RegisterArray() : SortedArray(kGrowStep) {}
    const SortKey& keyOf(SmartObject* item) const override;

    /** Inserts an entry for the class at its sorted place and stores i + 1 in the class-id
     *  variable of every entry from there on. Returns the entry's index, or -1. */
    int16_t add(const char* name, uint16_t* classIdVariable, ClassFactory factory);
    /** The entry with a class id (1-based), or null for an id that is not registered. */
    QELRegisterClass* findById(uint16_t id) const;
    /** The entry with exactly this name (case-sensitive), or null. */
    QELRegisterClass* findByName(const char* name) const;
    QELRegisterClass* entryAt(int index) const { return static_cast<QELRegisterClass*>(at(index)); }

    /** The one global registry, created by the first registration and never released. */
    static RegisterArray& global();
};

/** The global registry; null until a class registered. */
extern RegisterArray* gRegisterArray;

/** The registered class with this id, or null. */
QELRegisterClass* FindRegisteredClass(uint16_t classId);
/** The registered class with this exact name, or null. */
QELRegisterClass* FindRegisteredClassByName(const char* name);
/** The number of registered classes (the highest valid class id). */
int RegisteredClassCount();
