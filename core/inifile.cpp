// The in-memory INI editor: a text of "[section]" headers and "key=value" lines.
#include "core/inifile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/datafile.h"
#include "platform/sysfiles.h"

namespace {

bool isBreak(char c) { return c == '\r' || c == '\n'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

int32_t textLength(const IniFile& file) { return int32_t(file.text.size()); }

/** The first line break at or after pos, or the end of the text. */
int32_t lineEnd(const IniFile& file, int32_t pos) {
    int32_t length = textLength(file);
    // A position at or past the end comes back unchanged, which also keeps the search lengths
    // below from going negative.
    if (pos >= length) return pos;
    const char* text = file.text.data();
    const char* lf = static_cast<const char*>(std::memchr(text + pos, '\n', size_t(length - pos)));
    // The LF is found first so that the CR search stays within this line instead of scanning the
    // rest of a text that has no CR.
    int32_t limit = lf ? int32_t(lf - text) : length;
    const char* cr = static_cast<const char*>(std::memchr(text + pos, '\r', size_t(limit - pos)));
    return cr ? int32_t(cr - text) : limit;
}

/** The start of the line after the one holding pos (CR LF, LF or CR end a line). */
int32_t nextLine(const IniFile& file, int32_t pos) {
    int32_t end = lineEnd(file, pos);
    int32_t length = textLength(file);
    if (end >= length) return length;
    // CR LF counts as one break, or an empty line would appear between two lines. In "a=1\r\nb=2"
    // the line end is 3 and the next line starts at 5.
    if (file.text[size_t(end)] == '\r' && end + 1 < length && file.text[size_t(end) + 1] == '\n') return end + 2;
    return end + 1;
}

int32_t skipBlanks(const IniFile& file, int32_t pos) {
    int32_t length = textLength(file);
    while (pos < length && isBlank(file.text[size_t(pos)])) ++pos;
    return pos;
}

bool atLineEnd(const IniFile& file, int32_t pos) {
    return pos >= textLength(file) || isBreak(file.text[size_t(pos)]);
}

/** Whether the line at pos names exactly the key. */
bool lineHasKey(const IniFile& file, int32_t pos, std::string_view key) {
    std::string_view text(file.text);
    if (text.substr(size_t(pos), key.size()) != key) return false;
    // The character after the key decides, so that "Speed" matches "Speed=3" and "Speed =3" but
    // not "SpeedMax=3". The comparison is case-sensitive.
    size_t after = size_t(pos) + key.size();
    if (after >= text.size()) return true;
    char c = text[after];
    return c == '=' || isBlank(c) || isBreak(c);
}

/** Copies characters from pos up to a line end or a stop character (at most size - 1);
 *  returns the position where copying stopped. */
int32_t copyItem(const IniFile& file, int32_t pos, char* buffer, int size, char stop, int* copied) {
    int n = 0;
    int32_t length = textLength(file);
    // One byte is kept for the terminating zero, so size must be at least 1; the callers check
    // this before they call.
    while (pos < length && !isBreak(file.text[size_t(pos)]) && file.text[size_t(pos)] != stop && n < size - 1) {
        buffer[n++] = file.text[size_t(pos++)];
    }
    buffer[n] = 0;
    *copied = n;
    return pos;
}

/** Replaces the text from start to end by the new text within the capacity. */
bool replaceValue(IniFile& file, int32_t start, int32_t end, std::string_view replacement) {
    std::string_view old(file.text.data() + start, size_t(end - start));
    // Writing the same text again succeeds without setting changed, so SaveIniFile has nothing to
    // write.
    if (old == replacement) return true;
    int64_t newLength = int64_t(file.text.size()) - old.size() + replacement.size();
    // The whole text may not outgrow its size at loading plus growRoom: 100 bytes loaded with room
    // for 20 can reach 120. A refused change leaves the text as it was.
    if (newLength > file.capacity) return false;
    int32_t delta = int32_t(replacement.size()) - int32_t(old.size());
    file.text.replace(size_t(start), old.size(), replacement);
    // A line position behind the replaced text moves with it. currentValue needs no change because
    // it lies at or before start.
    if (file.linePosition >= end) file.linePosition += delta;
    // The item boundaries may have moved, so the next list read begins again at the first item.
    file.listPosition = kIniNone;
    file.changed = true;
    return true;
}

int hexDigit(char c) {
    static const char kDigits[] = "0123456789ABCDEF";
    char upper = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    // strchr would also find the terminating zero of kDigits, so a zero character is sorted out
    // first.
    const char* found = upper ? std::strchr(kDigits, upper) : nullptr;
    return found ? int(found - kDigits) : -1;
}

int32_t parseDecimal(const char* item) {
    bool negative = false;
    if (*item == '-' || *item == '+') negative = *item++ == '-';
    int64_t value = 0;
    for (; *item >= '0' && *item <= '9'; ++item) {
        // Capping at every digit keeps a long number from overflowing the 64-bit value. The cap is
        // one above INT32_MAX so that -2147483648 can still be reached; "99999999999" ends as
        // 2147483647 after the clamp.
        value = std::min<int64_t>(value * 10 + (*item - '0'), int64_t(INT32_MAX) + 1);
    }
    if (negative) value = -value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

bool LoadIniBuffer(IniFile& file, const char* data, size_t size, int32_t growRoom) {
    if ((!data && size > 0) || size > size_t(kIniMaxFileSize) || growRoom < 0) return false;
    file.text.assign(data ? data : "", size);
    file.capacity = int32_t(size) + growRoom;
    // A text loaded from memory has no file, so SaveIniFile fails for it once it is changed.
    // LoadIniFile sets the path after this call for that reason.
    file.path.clear();
    file.loaded = true;
    file.changed = false;
    // Until FindIniSection succeeds, keys are looked up in the lines before the first header.
    file.currentSection = 0;
    file.currentValue = kIniNone;
    file.listPosition = kIniNone;
    file.linePosition = 0;
    return true;
}

bool LoadIniFile(IniFile& file, const char* path, int32_t growRoom) {
    if (!path || std::strlen(path) > kIniMaxPath) return false;
    DataFile* stream = OpenDataFile(path, "rb");
    if (!stream) return false;
    // Stays -1 when the seek fails, which the range check below rejects.
    long size = -1;
    if (SeekDataFile(stream, 0, SEEK_END) == 0) size = TellDataFile(stream);
    bool ok = size >= 0 && size <= kIniMaxFileSize && SeekDataFile(stream, 0, SEEK_SET) == 0;
    std::string bytes(ok ? size_t(size) : 0, '\0');
    // The file is read as a single item, so a short read counts as failure. An empty file skips
    // the read, since fread returns 0 for items of size 0.
    if (ok && size > 0) ok = ReadDataFile(bytes.data(), bytes.size(), 1, stream) == 1;
    CloseDataFile(stream);
    // Every failure up to here leaves the caller's IniFile as it was, because LoadIniBuffer checks
    // its arguments before it changes anything.
    if (!ok || !LoadIniBuffer(file, bytes.data(), bytes.size(), growRoom)) return false;
    file.path = path;
    return true;
}

bool SaveIniFile(IniFile& file) {
    if (!file.loaded || !file.changed) return true;
    if (file.path.empty()) return false;
    std::string host = sysHostPath(file.path.c_str());
    // The text goes to a second file in the same directory and is then renamed over the old one,
    // so a failed write leaves the old file whole.
    std::string temporary = host + ".tmp";
    std::FILE* stream = std::fopen(temporary.c_str(), "wb");
    if (!stream) return false;
    // fwrite returns 0 for an item of size 0, so an empty text must not be judged by its result.
    bool ok = file.text.empty() || std::fwrite(file.text.data(), file.text.size(), 1, stream) == 1;
    // CloseDataFile stands first so that the stream is closed even when the write has failed.
    ok = CloseDataFile(stream) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), host.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    // Cleared only after the rename, so a failed save can be tried again.
    file.changed = false;
    return true;
}

void FreeIniFile(IniFile& file) {
    if (file.changed) SaveIniFile(file);
    file = IniFile();
}

bool FindIniSection(IniFile& file, const char* name) {
    if (!file.loaded || !name) return false;
    std::string_view text(file.text);
    std::string_view wanted(name);
    for (int32_t pos = 0; pos < textLength(file); pos = nextLine(file, pos)) {
        if (text[size_t(pos)] != '[') continue;
        // Where the closing bracket must stand: for "[Video]" at position 0 and the name "Video"
        // this is 6. A header counts only when its '[' is the first character of the line.
        size_t close = size_t(pos) + 1 + wanted.size();
        if (close < text.size() && text.substr(size_t(pos) + 1, wanted.size()) == wanted && text[close] == ']') {
            file.currentSection = nextLine(file, pos);
            file.linePosition = file.currentSection;
            return true;
        }
    }
    // The former section stays current when the name is not found, so the caller must check the
    // result before looking up keys.
    return false;
}

bool FindIniKey(IniFile& file, const char* key) {
    // Cleared before the checks, so that after a failed lookup the read and write functions find
    // no value instead of the previous key's.
    file.currentValue = kIniNone;
    file.listPosition = kIniNone;
    if (!file.loaded || !key || !*key) return false;
    std::string_view wanted(key);
    for (int32_t pos = file.currentSection; pos < textLength(file); pos = nextLine(file, pos)) {
        if (file.text[size_t(pos)] == '[') break;
        if (!lineHasKey(file, pos, wanted)) continue;
        int32_t end = lineEnd(file, pos);
        // The search may run on into later lines, so the result counts only before this line's
        // end. A key without '=' is still found, but it has no value to read or write.
        size_t equals = file.text.find('=', size_t(pos) + wanted.size());
        if (equals != std::string::npos && int32_t(equals) < end) file.currentValue = int32_t(equals) + 1;
        return true;
    }
    return false;
}

bool ParseIniInt(IniFile& file, int32_t* out) {
    // Continues a list that is being read, otherwise starts at the value. For "10, 20,30"
    // successive calls return 10, 20 and 30; the fourth finds the line end and returns false
    // without touching out.
    int32_t pos = file.listPosition != kIniNone ? file.listPosition : file.currentValue;
    if (pos == kIniNone) return false;
    pos = skipBlanks(file, pos);
    if (atLineEnd(file, pos)) return false;
    char item[kIniMaxNumberItem + 1];
    int n = 0;
    int32_t length = textLength(file);
    for (; pos < length; ++pos) {
        char c = file.text[size_t(pos)];
        if (isBlank(c) || isBreak(c) || c == ',') break;
        if (n < kIniMaxNumberItem) item[n++] = c;  // the rest of an overlong item is skipped
    }
    item[n] = 0;
    // An empty item, as in "1,,2", fails here and listPosition stays put, whereas ReadIniListText
    // returns it as empty text and moves on.
    if (n == 0) return false;
    pos = skipBlanks(file, pos);
    // The comma is optional, so "10 20" also reads as two numbers.
    if (pos < length && file.text[size_t(pos)] == ',') ++pos;
    file.listPosition = pos;
    *out = ParseIniNumberText(item);
    return true;
}

bool ReadIniInt(IniFile& file, const char* key, int32_t* out) {
    // FindIniKey resets the list position, so this reads the first item; ReadNextIniInt then goes
    // on from there.
    return FindIniKey(file, key) && ParseIniInt(file, out);
}

bool ReadNextIniInt(IniFile& file, int32_t* out) { return ParseIniInt(file, out); }

bool ReadIniListText(IniFile& file, char* buffer, int size) {
    if (size <= 0) return false;
    buffer[0] = 0;
    int32_t pos = file.listPosition != kIniNone ? file.listPosition : file.currentValue;
    if (pos == kIniNone) return false;
    pos = skipBlanks(file, pos);
    if (atLineEnd(file, pos)) return false;
    int copied;
    // Only a comma or a line end closes a text item, so blanks inside it are kept. What does not
    // fit the buffer is skipped below, so the next call starts at the next item.
    pos = copyItem(file, pos, buffer, size, ',', &copied);
    while (!atLineEnd(file, pos) && file.text[size_t(pos)] != ',') ++pos;
    if (!atLineEnd(file, pos)) ++pos;
    file.listPosition = pos;
    return true;
}

bool ReadIniLine(IniFile& file, char* buffer, int size, bool fromValue) {
    if (size <= 0) return false;
    buffer[0] = 0;
    int32_t pos = fromValue ? file.currentValue : file.linePosition;
    if (!file.loaded || pos == kIniNone || pos >= textLength(file)) return false;
    if (!fromValue) {
        char first = file.text[size_t(pos)];
        // A header or an empty line ends the run of lines. The position does not move, so further
        // calls return false as well.
        if (first == '[' || isBreak(first)) return false;
        // Moved on before copying, so a line too long for the buffer is still used up whole.
        file.linePosition = nextLine(file, pos);
    }
    int copied;
    // With a zero character as the stop, commas are copied like other text.
    copyItem(file, skipBlanks(file, pos), buffer, size, '\0', &copied);
    return copied > 0;
}

bool WriteIniInt(IniFile& file, int32_t value) {
    // A position equal to the length is allowed: it is an empty value at the very end of the text.
    if (file.currentValue == kIniNone || file.currentValue > textLength(file)) return false;
    int32_t start = skipBlanks(file, file.currentValue);
    // Everything up to the line end is replaced, including further items of a list.
    int32_t end = lineEnd(file, start);
    // A value whose second character is 'x' stays hexadecimal: writing 31 over "0x10" gives
    // "0x1f". A value of -1 becomes 0xffffffff, which ParseHexNumber reads back as -1.
    bool hex = end - start >= 2 && file.text[size_t(start) + 1] == 'x';
    char number[16];
    if (hex) {
        std::snprintf(number, sizeof number, "0x%x", unsigned(value));
    } else {
        std::snprintf(number, sizeof number, "%d", int(value));
    }
    return replaceValue(file, start, end, number);
}

bool WriteIniText(IniFile& file, const char* text) {
    if (file.currentValue == kIniNone || file.currentValue > textLength(file)) return false;
    std::string_view replacement(text ? text : "");
    // A line break inside the value would start a new line and could add keys or headers to the
    // file.
    if (replacement.find_first_of("\r\n") != std::string_view::npos) return false;
    int32_t start = skipBlanks(file, file.currentValue);
    return replaceValue(file, start, lineEnd(file, start), replacement);
}

int32_t ParseHexNumber(const char* text) {
    constexpr size_t kMaxDigits = 8;
    if (!text) return 0;
    // Eight digits fill 32 bits exactly; those after them are ignored. The sum is unsigned, so
    // "FFFFFFFF" returns -1.
    size_t count = strnlen(text, kMaxDigits);
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = value * 16 + uint32_t(hexDigit(text[i]));
    return int32_t(value);
}

int32_t ParseIniNumberText(const char* item) {
    if (!item) return 0;
    // item[0] is tested first so that an empty item is not read past its end. "0x1F" passes on
    // "1F", which gives 1 * 16 + 15 = 31.
    if (item[0] && item[1] == 'x') return ParseHexNumber(item + 2);
    return parseDecimal(item);
}
