/** @file textobject.h The text object format: the readable form of persistent objects, an
 *  indented text of named values ("name = 12", "name = \"text\"", "name = WORD"), nested
 *  structures ("name { ... }") and object references ("name < index = 1 type = \"Class\"
 *  object { ... } >"). Fields are found by name, in any order and letter case, so a class
 *  reads exactly the fields it asks for; enum-typed fields are names from enum tables
 *  (enums.h). Texts are written with \" \\ \n \r escapes, so any text reads back unchanged.
 *
 *  Malformed text ends the program: the located message (line, column, the line itself and
 *  a marker under the column) goes to standard output and FatalExit(10) runs. Two faults
 *  are only warnings, shown in a message box while reading goes on. Structures may outlive
 *  their reader: once it is closed they read nothing more. Main thread only. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/arrays.h"
#include "core/enums.h"
#include "core/objectstream.h"
#include "core/smartobject.h"
#include "core/strings.h"

/** The fatal exit code of malformed text data. */
constexpr int kTextObjectFatalCode = 10;
/** Structures and pointer blocks nest at most this deep; deeper text is malformed. */
constexpr int kMaxTextNesting = 200;

class TextScanner;
class TextStructure;

/** Where an item's value starts: the source line, its number (from 1) and the column of
 *  the next character (the character read last is at column - 1). */
struct TextPosition {
    SharedString line;
    int32_t lineNumber = 0;
    int16_t column = 0;
};

/** One parsed item: its name and where its value starts (for messages). */
class TextItem : public SmartObject {
public:
    TextItem(const SharedString& name, TextScanner* scanner, const TextPosition& position);
    ~TextItem() override;

    const SharedString& name() const { return fName; }
    virtual int32_t asInteger();
    virtual SharedString asString();
    virtual SharedString asWord();
    virtual SmartObject* asPointer();
    virtual TextStructure* asStructure();
    /** Reads whatever of the item is still unread (a structure's remaining items). */
    virtual void skipRest() {}

    /** The fatal error of a message located at the item's value. */
    [[noreturn]] void fail(const char* message) const;
    /** The warning of a message located at the item's value; reading goes on. */
    void warn(const char* message) const;
    const TextPosition& position() const { return fPosition; }

protected:
    SharedString fName;
    TextPosition fPosition;
    SmartPointer fScanner;
};

class TextInteger : public TextItem {
public:
    TextInteger(const SharedString& name, TextScanner* scanner, const TextPosition& at, int32_t value)
        : TextItem(name, scanner, at), fValue(value) {}
    int32_t asInteger() override { return fValue; }

private:
    int32_t fValue;
};

class TextString : public TextItem {
public:
    TextString(const SharedString& name, TextScanner* scanner, const TextPosition& at, const SharedString& value)
        : TextItem(name, scanner, at), fValue(value) {}
    SharedString asString() override { return fValue; }

private:
    SharedString fValue;
};

/** A word value: letters, digits and '_'. */
class TextIdentifier : public TextItem {
public:
    TextIdentifier(const SharedString& name, TextScanner* scanner, const TextPosition& at, const SharedString& value)
        : TextItem(name, scanner, at), fValue(value) {}
    SharedString asWord() override { return fValue; }

private:
    SharedString fValue;
};

class TextPointer : public TextItem {
public:
    TextPointer(const SharedString& name, TextScanner* scanner, const TextPosition& at, SmartObject* object)
        : TextItem(name, scanner, at), fObject(object) {}
    SmartObject* asPointer() override { return fObject.get(); }

private:
    SmartPointer fObject;
};

/** A structure: its items are read from the file only as fields are asked for. */
class TextStructure : public TextItem {
public:
    TextStructure(const SharedString& name, TextScanner* scanner, const TextPosition& at, char closing, int depth);
    /** Reads the structure to its end (dropping what was not asked for). */
    ~TextStructure() override;

    TextStructure* asStructure() override { return this; }
    void skipRest() override;
    /** Reads the structure to its end, dropping the items not asked for. */
    void finish();

    /** The item of a field (name without regard to case), or null when it is missing. The
     *  caller's reference keeps the item (and a nested structure's unread rest) alive. */
    SmartPointer findField(const char* name);
    bool getInt(const char* name, int32_t* out);
    bool getShort(const char* name, int16_t* out);
    int32_t getIntOrZero(const char* name);
    SharedString getString(const char* name);
    /** The value of the field's word in the table; 0 when missing or not in the table. */
    int16_t getEnum(const char* name, const EnumsSortedByName& table);
    /** True when the field's word is TRUE in any letter case. */
    bool getBool(const char* name);
    /** The object of a pointer field; null when missing or a null reference. */
    SmartPointer getPointer(const char* name);
    /** A nested structure (a TextStructure); null when missing. */
    SmartPointer getStructure(const char* name);

    bool ended() const { return fEnded; }
    int depth() const { return fDepth; }

private:
    /** Reads the next item into current; false (and the structure ends) when there is none. */
    bool readNext();
    void end();

    SmartPointer fCurrent;
    SmartList fReadAhead;
    bool fEnded = false;
    char fClosing;
    int fDepth;
};

/** The character source and parser shared by a reader and the structures read from it. */
class TextScanner : public SmartObject {
public:
    TextScanner();
    ~TextScanner() override;

    bool openFile(const char* path);
    /** Reads a text from memory (copied). */
    void openText(const char* data, size_t size);
    void close();
    bool isClosed() const { return fClosed; }

    /** The next item of a structure, or null when the structure has no more. */
    TextItem* readItem(int depth);
    void nextChar();
    /** True unless at the end of the text. */
    bool skipBlanks();
    int32_t current() const { return fChar; }

    /** The located text of a message at a position. */
    static std::string locate(const char* message, const TextPosition& at);
    /** Stops all further reading, then the fatal exit. */
    [[noreturn]] void fail(const char* message, const TextPosition& at);
    [[noreturn]] void failHere(const char* message) { fail(message, position()); }
    /** Shows the located message in a message box; reading goes on. */
    void warn(const char* message, const TextPosition& at);
    void warnHere(const char* message) { warn(message, position()); }

    TextPosition position() const { return TextPosition{fLine, fLineNumber, fColumn}; }

    /** Objects created from pointer blocks, by index - 1. */
    SmartPointerArray& objects() { return fObjects; }

private:
    int readByte();
    TextItem* readValue(const SharedString& name);
    TextItem* readPointerBlock(const SharedString& name, int depth);

    DataFile* fFile = nullptr;
    std::string fMemory;
    size_t fMemoryPos = 0;
    bool fClosed = true;
    SharedString fLine;
    int32_t fLineNumber = 0;
    int16_t fColumn = 0;
    int32_t fChar = -1;
    SmartPointerArray fObjects;
};

/** Reads a text object file. */
class TextObjectReader : public BinaryObjectReader {
public:
    TextObjectReader();
    ~TextObjectReader() override;

    /** Closes what is open, then opens the file; false when it cannot be opened. */
    bool open(const char* path);
    /** Reads a text from memory (tests, fuzzing). */
    void openText(const char* data, size_t size);
    /** Releases the objects read, closes the file and the top-level structure. */
    void close();
    /** The top-level structure (null while closed). */
    TextStructure* topLevel() const { return fTop.as<TextStructure>(); }

private:
    void start();
    SmartPointer fScanner;
    SmartPointer fTop;
};

/** Writes a text object file. */
class TextObjectWriter : public BinaryObjectWriter {
public:
    TextObjectWriter() = default;
    /** Closes what is open, then creates the file; false when it cannot be created. */
    bool open(const char* path);

    void beginStructure(const char* name);
    void endStructure();
    void writeString(const char* name, const char* text);
    void writeInt(const char* name, int32_t value);
    void writeEnum(const char* name, const EnumsSortedByName& table, int32_t value);
    void writeBool(const char* name, int32_t flag);
    /** A pointer block: index 0 for null, the index of an object already written, or a new
     *  index with the class's name and the object's own fields. */
    void writePointer(const char* name, SmartObject* object);

    int16_t indent() const { return fIndent; }

private:
    void line(const std::string& text);
    int16_t fIndent = 0;
};

/** The text of a string value as the writer writes it: quoted, with \" \\ \n \r escapes. */
std::string TextObjectQuote(const char* text);
/** The located text of the last fatal error or warning of the text format (tests). */
const std::string& TextObjectLastMessage();
