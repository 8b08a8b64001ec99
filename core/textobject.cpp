// The text object format: the readable form of persistent objects.
#include "core/textobject.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/registry.h"
#include "platform/sysmsgbox.h"
#include "platform/fatalexit.h"

namespace {

// Lies outside the 0 to 255 that readByte takes from an unsigned char, so a data byte of 0xFF is
// never mistaken for the end.
constexpr int kEndOfText = -1;
constexpr int kWarningScratch = 300;
constexpr const char* kWarningTitle = "Warning";
constexpr const char* kTrueWord = "TRUE";
constexpr int16_t kObjectTableGrowStep = 10;

std::string gLastMessage;

// kEndOfText passes none of these four tests, so the loops that collect a word or a number also
// stop at the end of the text.
bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isWordChar(int c) { return isLetter(c) || isDigit(c) || c == '_'; }
bool isBlank(int c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// The cleared flag ignores letter case: the reader asks for "Index" while the writer writes
// "index".
bool sameName(const SharedString& a, const char* b) { return a.compare(b, false) == 0; }

}  // namespace

const std::string& TextObjectLastMessage() { return gLastMessage; }

// ---- items

TextItem::TextItem(const SharedString& name, TextScanner* scanner, const TextPosition& position)
    : fName(name), fPosition(position), fScanner(scanner) {}

TextItem::~TextItem() = default;

// The item's own reference to the scanner makes this work even after the reader has dropped its
// scanner.
void TextItem::fail(const char* message) const {
    fScanner.as<TextScanner>()->fail(message, fPosition);
}

void TextItem::warn(const char* message) const { fScanner.as<TextScanner>()->warn(message, fPosition); }

// The five defaults reject the value; each item class overrides just the one that fits its kind.
// Asking getInt for a field written as a word therefore ends here, with the message located at
// that value.
int32_t TextItem::asInteger() { fail("Expecting a number"); }
SharedString TextItem::asString() { fail("Expecting a string"); }
SharedString TextItem::asWord() { fail("Expecting a word"); }
SmartObject* TextItem::asPointer() { fail("Expecting a pointer"); }
TextStructure* TextItem::asStructure() { fail("Expecting a {"); }

// ---- structures

TextStructure::TextStructure(const SharedString& name, TextScanner* scanner, const TextPosition& at, char closing,
                             int depth)
    : TextItem(name, scanner, at), fClosing(closing), fDepth(depth) {}

TextStructure::~TextStructure() {
    // Structures are normally read to their end before their last release (a parent reads
    // its current item on before it moves on, a pointer block is finished explicitly); this
    // is for structures a caller drops unfinished. A fatal error while reading here cannot
    // leave a destructor: the exit it raises stops the program, and a test's exit hook
    // finds the reader closed.
    try {
        finish();
    } catch (...) {
    }
    fCurrent.release();
    fReadAhead.clear();
}

// Items share one character stream, so the next one can be parsed only after the current one is
// consumed to its end. After the first false, fEnded keeps it false.
bool TextStructure::readNext() {
    if (fEnded) return false;
    TextScanner* scanner = fScanner.as<TextScanner>();
    // An unfinished nested structure moves its unread items into its own read-ahead list, so
    // whoever still holds it can ask for them later.
    if (fCurrent.isNotNull()) fCurrent.as<TextItem>()->skipRest();
    if (scanner->isClosed()) {
        fEnded = true;  // the reader was closed: nothing more to read, nothing to complain about
        fCurrent.release();
        return false;
    }
    fCurrent = scanner->readItem(fDepth);
    if (fCurrent.isNull()) {
        end();
        return false;
    }
    return true;
}

// Only the top-level structure has an empty name, since readItem demands a letter first; it has no
// closing character to check or consume. For the others a wrong character gives a warning and is
// then consumed as if it were the closing one.
void TextStructure::end() {
    TextScanner* scanner = fScanner.as<TextScanner>();
    if (fName.length() != 0 && !scanner->isClosed()) {
        if (scanner->current() != fClosing) {
            char message[kWarningScratch];
            std::snprintf(message, sizeof message, "Expecting an '%c'", fClosing);
            scanner->warnHere(message);
        }
        scanner->nextChar();
    }
    fEnded = true;
}

// Unlike skipRest, keeps nothing: each readNext replaces fCurrent, which drops this structure's
// reference to the item before.
void TextStructure::finish() {
    while (!fEnded && readNext()) {
    }
}

void TextStructure::skipRest() {
    while (readNext()) fReadAhead.append(fCurrent);
}

// Items passed over on the way are kept, which is what allows any order. With fields a, b, c,
// asking for c puts a and b in fReadAhead and returns c; asking for a then takes it from the list.
// An item is handed out once, so a repeated name yields its items one per call, in file order.
SmartPointer TextStructure::findField(const char* name) {
    for (ListNode* node = fReadAhead.head(); node; node = node->nextNode()) {
        if (sameName(node->item.as<TextItem>()->name(), name)) {
            // This reference is taken before unlinking, so the item's life does not depend on the
            // list's reference.
            SmartPointer item(node->item);
            fReadAhead.unlink(node);
            return item;
        }
    }
    while (readNext()) {
        if (sameName(fCurrent.as<TextItem>()->name(), name)) return fCurrent;
        fReadAhead.append(fCurrent);
    }
    // A missing field costs a read to the end of the structure; from then on lookups are answered
    // from fReadAhead alone.
    return SmartPointer();
}

// A missing field leaves *out untouched, so a default the caller put there survives.
bool TextStructure::getInt(const char* name, int32_t* out) {
    SmartPointer item = findField(name);
    if (item.isNull()) return false;
    *out = item.as<TextItem>()->asInteger();
    return true;
}

bool TextStructure::getShort(const char* name, int16_t* out) {
    int32_t value = 0;
    if (!getInt(name, &value)) return false;
    *out = int16_t(value);
    return true;
}

// Missing and a written 0 look the same here. readPointerBlock relies on it: a block without an
// Index is a null reference.
int32_t TextStructure::getIntOrZero(const char* name) {
    int32_t value = 0;
    return getInt(name, &value) ? value : 0;
}

SharedString TextStructure::getString(const char* name) {
    SmartPointer item = findField(name);
    return item.isNotNull() ? item.as<TextItem>()->asString() : SharedString();
}

// The value must be a bare word; a number or a quoted text is fatal in asWord. A word the table
// lacks gives 0, like a missing field.
int16_t TextStructure::getEnum(const char* name, const EnumsSortedByName& table) {
    SmartPointer item = findField(name);
    if (item.isNull()) return 0;
    int16_t value = 0;
    return table.valueOf(item.as<TextItem>()->asWord().text(), &value) ? value : 0;
}

// Any word other than TRUE counts as false, but a quoted "TRUE" is not a word and is fatal.
bool TextStructure::getBool(const char* name) {
    SmartPointer item = findField(name);
    return item.isNotNull() && item.as<TextItem>()->asWord().compare(kTrueWord, false) == 0;
}

// The returned pointer holds its own reference, so the object outlives the item it was read from.
SmartPointer TextStructure::getPointer(const char* name) {
    SmartPointer item = findField(name);
    return item.isNotNull() ? SmartPointer(item.as<TextItem>()->asPointer()) : SmartPointer();
}

SmartPointer TextStructure::getStructure(const char* name) {
    SmartPointer item = findField(name);
    return item.isNotNull() ? SmartPointer(item.as<TextItem>()->asStructure()) : SmartPointer();
}

// ---- scanner

TextScanner::TextScanner() : fObjects(kObjectTableGrowStep) {}

TextScanner::~TextScanner() { close(); }

bool TextScanner::openFile(const char* path) {
    close();
    fFile = OpenDataFile(path, "r");
    if (!fFile) return false;
    fClosed = false;
    fChar = ' ';  // a blank, so that the first read fetches line 1
    return true;
}

// The size decides where the text ends, not a NUL; null data is read as an empty text.
void TextScanner::openText(const char* data, size_t size) {
    close();
    fMemory.assign(data ? data : "", data ? size : 0);
    fMemoryPos = 0;
    fClosed = false;
    fChar = ' ';
}

// Setting fChar to the end makes nextChar return before it touches the source, so structures that
// outlive the reader find nothing more to read.
void TextScanner::close() {
    fObjects.clear();
    if (fFile) CloseDataFile(fFile);
    fFile = nullptr;
    fMemory.clear();
    fMemoryPos = 0;
    fChar = kEndOfText;
    fClosed = true;
    fLine.clear();
    fLineNumber = 0;
    fColumn = 0;
}

int TextScanner::readByte() {
    if (fFile) {
        unsigned char c;
        return ReadDataFile(&c, 1, 1, fFile) == 1 ? c : kEndOfText;
    }
    return fMemoryPos < fMemory.size() ? static_cast<unsigned char>(fMemory[fMemoryPos++]) : kEndOfText;
}

// fColumn indexes the character after fChar. On the line "ab" with its line feed, the first call
// loads the line and gives 'a' with fColumn 1; the fourth call loads the next line. Once the end
// is reached, further calls do nothing.
void TextScanner::nextChar() {
    if (fChar == kEndOfText) return;
    if (fColumn >= fLine.length()) {
        ++fLineNumber;
        fColumn = 0;
        SharedString line;
        // A line ends after its line feed; one longer than a string holds goes on as the
        // next line.
        for (int c; line.length() < SharedString::kMaxLength && (c = readByte()) != kEndOfText;) {
            line.appendChar(char(c));
            if (c == '\n') break;
        }
        // Positions taken earlier share the old line's body, so items can still show their own
        // source line after this.
        fLine = line;
        // A blank line still holds its line feed, so length 0 means that no bytes are left.
        if (fLine.length() == 0) {
            fChar = kEndOfText;
            return;
        }
    }
    fChar = static_cast<unsigned char>(fLine.text()[fColumn]);
    ++fColumn;
}

// Line feeds count as blanks, so a name and its '{' or '<' may stand on separate lines, as the
// writer puts them. A single '/' is not skipped.
bool TextScanner::skipBlanks() {
    for (;;) {
        if (fChar == kEndOfText) return false;
        if (isBlank(fChar)) {
            nextChar();
        } else if (fChar == '/' && fColumn < fLine.length() && fLine.text()[fColumn] == '/') {
            fColumn = fLine.length();  // a comment runs to the end of the line
            nextChar();
        } else {
            return true;
        }
    }
}

// Parses a name and lets the next character choose the kind of item. The depth is that of the
// enclosing structure. A '{' returns at once with its contents unread, while a '<' block is read
// whole.
TextItem* TextScanner::readItem(int depth) {
    if (!skipBlanks()) return nullptr;
    // Either closing character ends the item list and stays unconsumed; TextStructure::end checks
    // that it is the right one.
    if (fChar == '}' || fChar == '>') return nullptr;
    if (!isLetter(fChar)) failHere("Expected a letter");
    SharedString name;
    while (isWordChar(fChar)) {
        name.appendChar(char(fChar));
        nextChar();
    }
    if (!skipBlanks()) return nullptr;
    switch (fChar) {
        case '<':
            nextChar();
            return readPointerBlock(name, depth + 1);
        case '=':
            nextChar();
            return readValue(name);
        case '{':
            nextChar();
            // Skipping nested structures recurses once per level, so this limit also bounds the
            // call stack. Depth 200 is accepted, 201 is not.
            if (depth + 1 > kMaxTextNesting) failHere("Structures nested too deeply");
            return new TextStructure(name, this, position(), '}', depth + 1);
        default:
            failHere("Expecting {, =, or <");
    }
}

TextItem* TextScanner::readValue(const SharedString& name) {
    TextPosition at = position();
    if (!skipBlanks()) return nullptr;
    if (fChar == '"') {
        SharedString text;
        nextChar();
        for (;;) {
            if (fChar == '"') {
                nextChar();
                break;
            }
            // A string cannot run past its line. The text collected so far is kept as the value.
            if (fChar == '\n' || fChar == kEndOfText) {
                warn("Expecting an end quote ('\"')", at);
                nextChar();
                break;
            }
            int c = fChar;
            // fColumn already points to the character after the backslash, so the escape is
            // decoded by looking ahead. An unknown escape such as \t keeps its backslash, and the
            // t follows as an ordinary character.
            if (c == '\\' && fColumn < fLine.length()) {
                char escaped = fLine.text()[fColumn];
                int decoded = escaped == '"' ? '"' : escaped == '\\' ? '\\' : escaped == 'n' ? '\n'
                              : escaped == 'r' ? '\r' : -1;
                if (decoded >= 0) {
                    // Steps onto the escaped character; the nextChar below steps past it, so an
                    // escaped quote never reaches the end-quote test.
                    nextChar();
                    c = decoded;
                }
            }
            text.appendChar(char(c));
            nextChar();
        }
        return new TextString(name, this, at, text);
    }
    if (isLetter(fChar)) {
        SharedString word;
        while (isWordChar(fChar)) {
            word.appendChar(char(fChar));
            nextChar();
        }
        return new TextIdentifier(name, this, at, word);
    }
    bool negative = fChar == '-';
    if (negative) nextChar();
    // The digit must follow the minus sign directly: "- 5" is malformed.
    if (!isDigit(fChar)) failHere("Expecting a number or string");
    int64_t value = 0;
    while (isDigit(fChar)) {
        // Stops adding digits once the value exceeds INT32_MAX but still consumes them. The
        // largest result, 2147483647 * 10 + 9, fits 64 bits. 99999999999 stops at 9999999999 and
        // is cut to 2147483647 below, while -2147483648 comes through exactly.
        if (value <= INT32_MAX) value = value * 10 + (fChar - '0');
        nextChar();
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    return new TextInteger(name, this, at, int32_t(value));
}

// Reads the whole block now, because objects are numbered in the order they are created. With one
// object known, index 1 returns it, index 2 must bring a Type and an Object, and index 3 is fatal.
TextItem* TextScanner::readPointerBlock(const SharedString& name, int depth) {
    TextPosition at = position();
    if (depth > kMaxTextNesting) failHere("Structures nested too deeply");
    SmartPointer block(new TextStructure(name, this, at, '>', depth));
    auto* fields = block.as<TextStructure>();
    int32_t index = fields->getIntOrZero("Index");
    SmartPointer object;
    int count = fObjects.count();
    if (index == 0) {
        // a null reference
    } else if (index >= 1 && index <= count) {
        object = fObjects.at(index - 1);
    } else if (index == count + 1) {
        SharedString type = fields->getString("Type");
        QELRegisterClass* cls = FindRegisteredClassByName(type.text());
        if (!cls) failHere("Unknown type");
        SmartPointer body = fields->getStructure("Object");
        if (body.isNull()) failHere("No Object structure.");
        object = cls->create();
        auto* persistent = dynamic_cast<TextFileObject*>(object.get());
        if (!persistent) failHere("Unknown type");
        // The object enters the table before its fields are read, so a reference inside it back to
        // itself is found. A new object nested in it then gets the next index.
        if (fObjects.insertAt(object, SmartPointerArray::kAppend) < 0) failHere("Index refers to unknown object");
        persistent->readText(*body.as<TextStructure>());
    } else {
        failHere("Index refers to unknown object");
    }
    fields->finish();  // the rest of the block, and its '>'
    return new TextPointer(name, this, at, object);
}

// Lays out the heading, the source line, the message and a marker line. With column 4 and the line
// "abcdef" the marker line is "***def": column - 1 asterisks, then the rest of the line.
std::string TextScanner::locate(const char* message, const TextPosition& at) {
    char head[64];
    std::snprintf(head, sizeof head, "Error in line %li, column %i:\n", long(at.lineNumber), int(at.column));
    std::string line(at.line.text(), size_t(at.line.length()));
    std::string text = head + line;
    if (line.empty() || line.back() != '\n') text += '\n';
    text += message;
    text += '\n';
    size_t mark = at.column > 0 ? size_t(at.column - 1) : 0;
    // substr throws when its start lies beyond the end, so the mark is limited to the line's size.
    if (mark > line.size()) mark = line.size();
    text += std::string(mark, '*') + line.substr(mark);
    return text;
}

void TextScanner::fail(const char* message, const TextPosition& at) {
    // Stored before the exit runs, so an exit hook can already read the message.
    gLastMessage = locate(message, at);
    // Nothing reads on: structures released while the program ends see the end at once.
    fClosed = true;
    fChar = kEndOfText;
    std::fputs(gLastMessage.c_str(), stdout);
    std::fflush(stdout);
    FatalExit(kTextObjectFatalCode);
}

void TextScanner::warn(const char* message, const TextPosition& at) {
    gLastMessage = locate(message, at);
    sysMessageBox(kWarningTitle, gLastMessage.c_str(), false);
}

// ---- reader

TextObjectReader::TextObjectReader() = default;

TextObjectReader::~TextObjectReader() { close(); }

void TextObjectReader::start() {
    auto* scanner = fScanner.as<TextScanner>();
    fTop = new TextStructure(SharedString(), scanner, scanner->position(), '}', 0);
}

bool TextObjectReader::open(const char* path) {
    close();
    auto* scanner = new TextScanner();
    fScanner = scanner;
    if (!scanner->openFile(path)) {
        // A failed open leaves the reader closed, with a null topLevel.
        fScanner.release();
        return false;
    }
    start();
    return true;
}

void TextObjectReader::openText(const char* data, size_t size) {
    close();
    auto* scanner = new TextScanner();
    fScanner = scanner;
    scanner->openText(data, size);
    start();
}

// The scanner must close before fTop is released: the structure's destructor reads on to its end,
// and with an open scanner it would parse the rest of the file.
void TextObjectReader::close() {
    if (fScanner.isNotNull()) fScanner.as<TextScanner>()->close();
    fTop.release();
    fScanner.release();
    BinaryObjectReader::close();
}

// ---- writer

std::string TextObjectQuote(const char* text) {
    std::string out = "\"";
    // Line feeds must be escaped, because a raw one ends the string when it is read back. Other
    // characters, tabs included, are written as they are.
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += *p;
        }
    }
    return out + "\"";
}

bool TextObjectWriter::open(const char* path) {
    fIndent = 0;
    return openFile(path, "w");
}

void TextObjectWriter::line(const std::string& text) {
    std::string out(size_t(fIndent > 0 ? fIndent : 0), ' ');
    out += text;
    out += '\n';
    write(out.data(), out.size());
}

void TextObjectWriter::beginStructure(const char* name) {
    line(name);
    line("{");
    fIndent += 2;
}

void TextObjectWriter::endStructure() {
    // Undone before the line is written, so that '}' lines up with its '{'.
    fIndent -= 2;
    line("}");
}

void TextObjectWriter::writeString(const char* name, const char* text) {
    line(std::string(name) + " = " + TextObjectQuote(text));
}

void TextObjectWriter::writeInt(const char* name, int32_t value) {
    line(std::string(name) + " = " + std::to_string(value));
}

void TextObjectWriter::writeEnum(const char* name, const EnumsSortedByName& table, int32_t value) {
    const char* word = table.nameOf(int16_t(value));
    // Some word has to follow the '=': with none, the reader would skip the line feed and take the
    // next field's name as the value.
    line(std::string(name) + " = " + (word && *word ? word : "UNKNOWN"));
}

// Only the low byte counts: 0x100 is written as false, 0x101 as true.
void TextObjectWriter::writeBool(const char* name, int32_t flag) {
    line(std::string(name) + " = " + ((flag & 0xFF) ? "true" : "false"));
}

void TextObjectWriter::writePointer(const char* name, SmartObject* object) {
    line(name);
    line("<");
    fIndent += 2;
    auto* persistent = dynamic_cast<TextFileObject*>(object);
    // Stays null both for a null object and for one without a registered class; only the second is
    // reported as an error.
    QELRegisterClass* cls = persistent ? FindRegisteredClass(persistent->getClassId()) : nullptr;
    if (object && !cls) fail(StreamError::NotPersistent);
    if (!cls) {
        line("index = 0");
    } else if (persistent->fileIndex() != 0) {
        line("index = " + std::to_string(persistent->fileIndex()));
    } else {
        // The number readPointerBlock expects for a new object: one more than the objects so far.
        line("index = " + std::to_string(writtenCount() + 1));
        line("type = " + TextObjectQuote(cls->name()));
        line("object");
        line("{");
        fIndent += 2;
        // Registered before its fields are written, matching the order in which the reader fills
        // its table, so objects nested in it are numbered after it. If registration fails, the
        // block is still closed properly, with an empty object.
        if (registerObject(persistent)) persistent->writeText(*this);
        fIndent -= 2;
        line("}");
    }
    fIndent -= 2;
    line(">");
}
