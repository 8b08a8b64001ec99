// The installer's settings store.
#include "Setup/config.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Setup/memdbg.h"
#include "VRK/archstream.h"
#include "platform/sysfiles.h"

// Keeps text values in two levels of name tables: an outer one whose records are tables
// themselves, and inner ones whose records point to heap copies of the values. Loading feeds each
// line to configParseLine, which either changes the section name held here or splits the line and
// stores the pair through configSetString. The integer and list readers go through configGetString
// and share its answer for a missing key. Calls start with configInit and end with configFree.
char gCurrentSection[kConfigLineBytes] = "Unknown";

namespace {

constexpr int kSectionKeyCapacity = 10;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

ConfigSection* findSection(Config* config, const char* name) {
    int i = assocFind(&config->sections, name);
    return i < 0 ? nullptr : static_cast<ConfigSection*>(config->sections.entries[i].data);
}

char** valueSlot(ConfigSection* section, const char* key) {
    int i = assocFind(section, key);
    return i < 0 ? nullptr : static_cast<char**>(section->entries[i].data);
}

// Cuts the text to 255 characters so that the terminator still fits; out must have room for
// kConfigLineBytes.
void copyLimited(char* out, const char* text, size_t length) {
    if (length >= kConfigLineBytes) length = kConfigLineBytes - 1;
    std::memcpy(out, text, length);
    out[length] = '\0';
}

}  // namespace

int configTrim(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && isSpace(text[n - 1])) --n;
    text[n] = '\0';
    size_t lead = 0;
    while (lead < n && isSpace(text[lead])) ++lead;
    // The two ranges overlap, hence memmove, and the extra byte carries the terminator along. For
    // " ab " the end is cut at 3, lead is 1, and 3 bytes move down.
    if (lead) std::memmove(text, text + lead, n - lead + 1);
    return 1;
}

int configInit(Config** config, int capacity) {
    if (!config) return 0;
    auto* c = static_cast<Config*>(INST_MALLOC(sizeof(Config)));
    if (assocInit(&c->sections, capacity, sizeof(ConfigSection), nullptr) != 0) {
        INST_FREE(c);
        *config = nullptr;
        return 0;
    }
    *config = c;
    return 1;
}

void configFree(Config* config) {
    if (!config) return;
    for (int s = 0; s < config->sections.count; ++s) {
        auto* section = static_cast<ConfigSection*>(config->sections.entries[s].data);
        if (!section) continue;
        // The values go first, since the entries that point to them cannot be read once their
        // table is freed.
        for (int k = 0; k < section->count; ++k) {
            auto** value = static_cast<char**>(section->entries[k].data);
            if (value && *value) INST_FREE(*value);
        }
        assocFree(section);
    }
    assocFree(&config->sections);
    INST_FREE(config);
}

int configAddSection(Config* config, const char* name) {
    if (!config || !name) return 0;
    // A section already there counts as success, which lets configSetString call this before every
    // store.
    if (findSection(config, name)) return 1;
    ConfigSection section;
    if (assocInit(&section, kSectionKeyCapacity, sizeof(char*), nullptr) != 0) return 0;
    if (assocInsert(&config->sections, name, &section) != 0) {
        assocFree(&section);
        return 0;
    }
    return 1;
}

int configSetString(Config* config, const char* section, const char* key, const char* value) {
    if (!config || !section || !key || !value) return 0;
    if (!configAddSection(config, section)) return 0;
    ConfigSection* s = findSection(config, section);
    if (char** old = valueSlot(s, key)) {
        // The slot holds the pointer to the old text, so the text is freed while the slot can
        // still be read, before the entry goes.
        if (*old) INST_FREE(*old);
        assocDelete(s, key);
    }
    char* copy = INST_STRDUP(value);
    if (assocInsert(s, key, &copy) != 0) {
        INST_FREE(copy);
        return 0;
    }
    return 1;
}

int configGetString(Config* config, const char* section, const char* key, const char** out) {
    if (!config || !section || !key || !out) return 0;
    ConfigSection* s = findSection(config, section);
    char** value = s ? valueSlot(s, key) : nullptr;
    if (!value || !*value) return 0;
    *out = *value;
    return 1;
}

int configGetInt(Config* config, const char* section, const char* key, int* out) {
    const char* text = nullptr;
    if (!out || !configGetString(config, section, key, &text)) return 0;
    const char* p = text;
    while (isSpace(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        // Growth stops once value reaches 2 to the 40th, so a long run of digits cannot overflow;
        // later digits are only stepped over. The text "4294967297" stays below that bound and
        // comes out as 1.
        if (value < (1LL << 40)) value = value * 10 + (*p - '0');
        ++p;
    }
    // Beyond 32 bits the number wraps, as a 32-bit reading does.
    *out = static_cast<int>(static_cast<uint32_t>(negative ? -value : value));
    return 1;
}

int configSetInt(Config* config, const char* section, const char* key, int number) {
    return configSetString(config, section, key, std::to_string(number).c_str());
}

int configSplitKeyValue(char* line, char* key, char* value) {
    const char* eq = std::strchr(line, '=');
    if (!eq) return 0;
    copyLimited(key, line, static_cast<size_t>(eq - line));
    copyLimited(value, eq + 1, std::strlen(eq + 1));
    configTrim(key);
    configTrim(value);
    return 1;
}

void configParseLine(Config* config, char* line) {
    // The comment is cut before anything else, so brackets or an "=" behind the ";" have no
    // effect.
    if (char* comment = std::strchr(line, ';')) *comment = '\0';
    // A bracket pair counts wherever it stands: "a=[b]" switches to section b and stores nothing.
    // An opening bracket without a closing one after it falls through to the key test.
    if (char* open = std::strchr(line, '[')) {
        if (char* close = std::strchr(open + 1, ']')) {
            *close = '\0';
            copyLimited(gCurrentSection, open + 1, std::strlen(open + 1));
            configTrim(gCurrentSection);
            return;
        }
    }
    char key[kConfigLineBytes], value[kConfigLineBytes];
    if (configSplitKeyValue(line, key, value)) configSetString(config, gCurrentSection, key, value);
}

// Adds to what the object already holds, so of two files loaded in turn the later one wins for a
// key both set in the same section.
int configLoad(Config* config, const char* fileName, int throughArchive) {
    if (!config || !fileName) return 0;
    char line[kConfigLineBytes];
    if (throughArchive == 1) {
        ArchiveStream* stream = archiveOpenFile(fileName, "rt");
        if (!stream) return 0;
        while (archiveGetLine(line, sizeof line, stream)) configParseLine(config, line);
        archiveCloseFile(stream);
        return 1;
    }
    std::FILE* f = std::fopen(sysHostPath(fileName).c_str(), "r");
    if (!f) return 0;
    while (std::fgets(line, sizeof line, f)) configParseLine(config, line);
    std::fclose(f);
    return 1;
}

// The value "a, b ,,c" gives "a", "b " and "c": blanks before an item go, those after it stay.
char** configSplitList(Config* config, const char* section, const char* key, int* count) {
    if (count) *count = 0;
    const char* text = nullptr;
    if (!count || !configGetString(config, section, key, &text)) return nullptr;
    char** list = nullptr;
    int n = 0;
    const char* p = text;
    while (*p) {
        const char* end = std::strchr(p, ',');
        if (!end) end = p + std::strlen(p);
        const char* item = p;
        while (item < end && isSpace(*item)) ++item;
        // A piece between two commas is dropped; one of blanks only is kept as empty text.
        if (end > p) {
            size_t bytes = sizeof(char*) * static_cast<size_t>(n + 1);
            // The array grows by one pointer for each item kept, so a value made of commas alone
            // never allocates and the result is null.
            list = static_cast<char**>(list ? INST_REALLOC(list, bytes) : INST_MALLOC(bytes));
            std::string piece(item, end);
            list[n++] = INST_STRDUP(piece.c_str());
        }
        p = *end ? end + 1 : end;
    }
    *count = n;
    return list;
}

void configFreeList(char** list, int count) {
    if (!list) return;
    for (int i = 0; i < count; ++i) INST_FREE(list[i]);
    INST_FREE(list);
}
