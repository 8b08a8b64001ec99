// Fills values into texts that come from the installer's script.
#include "Setup/textformat.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Bounds both width and precision, and with them the size of the piece buffer in textFormat.
constexpr int kMaxWidth = 64;

struct Output {
    char* out;
    size_t size;
    size_t length = 0;
    // Counts every character but stores only those that leave room for the terminator. The length
    // therefore tells what the whole text needs, and a size of 0 stores nothing.
    void add(const char* s, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (length + 1 < size) out[length] = s[i];
            ++length;
        }
    }
};

// Reads a decimal field of at most kMaxWidth; false when it is larger.
bool readNumber(const char*& p) {
    // No digits at all count as 0 and succeed, since width and precision are optional. Testing
    // after each digit keeps the value far from overflow; on failure p stays on the digit that
    // broke the limit.
    int value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p - '0');
        if (value > kMaxWidth) return false;
        ++p;
    }
    return true;
}

}  // namespace

size_t textFormat(char* out, size_t size, const char* text, std::initializer_list<TextArg> args) {
    Output o{out, size};
    const TextArg* next = args.begin();
    const char* p = text ? text : "";
    while (*p) {
        if (*p != '%') {
            o.add(p++, 1);
            continue;
        }
        if (p[1] == '%') {
            o.add("%", 1);
            p += 2;
            continue;
        }
        // Parse one conversion: flags, width, precision, length, conversion character.
        const char* start = p++;
        while (*p && std::strchr("-+ #0", *p)) ++p;
        // For "%100d" the reading stops at the last 0, which is then taken as an unknown
        // conversion character. "%100" is copied as written and the "d" follows as ordinary text.
        bool ok = readNumber(p);
        if (ok && *p == '.') {
            ++p;
            ok = readNumber(p);
        }
        // Holds the percent sign, flags, width and precision but no length letters. The script's
        // "l" or "h" is dropped, and the code adds the length that fits the stored value.
        std::string directive(start, p);
        while (*p == 'l' || *p == 'h') ++p;
        char conv = *p;
        // At the end of the text there is no character to step over, so a lone "%" at the end is
        // copied and the loop stops on the terminator.
        if (conv) ++p;
        // Stays null for an unknown conversion character; kind alone could not show that, as it
        // starts out as Text.
        const char* kinds = nullptr;
        TextArg::Kind kind = TextArg::Kind::Text;
        switch (conv) {
        case 's': kind = TextArg::Kind::Text; kinds = "s"; break;
        case 'd': case 'i': case 'u': case 'x': case 'X': kind = TextArg::Kind::Integer; kinds = "d"; break;
        case 'c': kind = TextArg::Kind::Character; kinds = "c"; break;
        case 'f': case 'e': case 'g': case 'E': case 'G': kind = TextArg::Kind::Real; kinds = "f"; break;
        default: break;
        }
        // A character may also fill an integer conversion, so 'A' with "%d" gives 65, but an
        // integer does not fill "%c".
        bool takes = ok && kinds && next != args.end() &&
                     (next->kind == kind || (kind == TextArg::Kind::Integer && next->kind == TextArg::Kind::Character));
        if (!takes) {
            // The value is not used up here: "%s %d" with the single value 5 gives "%s 5".
            o.add(start, static_cast<size_t>(p - start));
            continue;
        }
        char piece[2 * kMaxWidth + 32];
        int n = 0;
        switch (kind) {
        case TextArg::Kind::Text: {
            // A text value may be long: it is formatted into a buffer of its own size.
            std::string f = directive + "s";
            // The first call only measures, the second writes. A negative answer leaves a one-byte
            // buffer and adds nothing.
            int need = std::snprintf(nullptr, 0, f.c_str(), next->text);
            std::string buffer(static_cast<size_t>(need > 0 ? need : 0) + 1, '\0');
            std::snprintf(buffer.data(), buffer.size(), f.c_str(), next->text);
            o.add(buffer.c_str(), std::strlen(buffer.c_str()));
            break;
        }
        case TextArg::Kind::Integer: {
            std::string f = directive + (conv == 'u' ? PRIu64 : conv == 'x' ? PRIx64 : conv == 'X' ? PRIX64 : PRId64);
            n = std::snprintf(piece, sizeof piece, f.c_str(), next->integer);
            break;
        }
        case TextArg::Kind::Character: {
            std::string f = directive + "c";
            n = std::snprintf(piece, sizeof piece, f.c_str(), static_cast<int>(next->integer));
            break;
        }
        case TextArg::Kind::Real: {
            std::string f = directive + conv;
            n = std::snprintf(piece, sizeof piece, f.c_str(), next->real);
            break;
        }
        }
        // A large real number can be longer than piece, and n then gives the uncut length; strlen
        // counts what is really there. For text n is still 0, as its case has already added it.
        if (n > 0) o.add(piece, std::strlen(piece));
        ++next;
    }
    // With size 4 and the result "hello", out holds "hel" and the returned length is 5, so a
    // caller can detect the cut by comparing it with size.
    if (size) out[o.length < size ? o.length : size - 1] = '\0';
    return o.length;
}
