// The settings store: line parsing, lookups without regard to case, lists, long lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Setup/config.h"
#include "VRK/archive.h"
#include "tests/support/scratch.h"

namespace {

// Runs the settings store through its line parser, setters, typed lookups, list splitter and file
// loader. Each test gets its own store from SetUp and gives it back in TearDown. Key lines fall
// under the section line parsed before them, so the order of the parse calls matters.
struct ConfigFixture : ::testing::Test {
    void SetUp() override {
        std::strcpy(gCurrentSection, "Unknown");  // the section a parse is in outlives its store
        ASSERT_EQ(configInit(&fConfig, 4), 1);
    }
    void TearDown() override { configFree(fConfig); }
    void parse(const char* text) {
        // The parser takes a writable buffer, so a literal has to be copied first.
        std::string copy(text);
        configParseLine(fConfig, copy.data());
    }
    std::string get(const char* section, const char* key) {
        const char* v = nullptr;
        // The marker lets a test tell an absent key from one with an empty value.
        return configGetString(fConfig, section, key, &v) ? v : "<missing>";
    }
    Config* fConfig = nullptr;
};

TEST_F(ConfigFixture, KeyLinesBeforeAnySectionGoToUnknown) {
    parse("Orphan = 1");
    EXPECT_EQ(get("Unknown", "Orphan"), "1");
}

TEST_F(ConfigFixture, ParsesLinesAsTheFormatSays) {
    struct Case {
        const char* lines[3];
        const char* section;
        const char* key;
        const char* expected;
    };
    // Only the first equals sign splits a line: "Cmd = a=b=c" gives the key Cmd and the value
    // "a=b=c". A repeated key takes the later value.
    const Case cases[] = {
        {{"[Install]", "Title = My Game ; a comment", nullptr}, "Install", "Title", "My Game"},
        {{"[  Install Two  ]", "Key=v", nullptr}, "Install Two", "Key", "v"},
        {{"[Install]", "Title=x", nullptr}, "install", "TITLE", "x"},
        {{"[A]", "Cmd = a=b=c", nullptr}, "A", "Cmd", "a=b=c"},
        {{"[A]", "K=first", "K=second"}, "A", "K", "second"},
        {{"[A]", "no equals sign here", nullptr}, "A", "no equals sign here", "<missing>"},
        {{"[A]", "; K=commented", nullptr}, "A", "K", "<missing>"},
    };
    for (const auto& c : cases) {
        // A fresh store for each row keeps a K set by one row from answering the lookup of the
        // next.
        configFree(fConfig);
        ASSERT_EQ(configInit(&fConfig, 4), 1);
        for (const char* line : c.lines)
            if (line) parse(line);
        EXPECT_EQ(get(c.section, c.key), c.expected) << c.lines[1];
    }
}

TEST_F(ConfigFixture, IntegersAndDefaultsOverwrittenByTheScript) {
    configSetInt(fConfig, "Install", "Translucency", 60);
    int v = 0;
    ASSERT_EQ(configGetInt(fConfig, "Install", "Translucency", &v), 1);
    EXPECT_EQ(v, 60);
    parse("[Install]");
    // Replaces the 60 set above; reading skips the spaces and stops at the first letter, which
    // leaves -42.
    parse("Translucency =  -42abc");
    ASSERT_EQ(configGetInt(fConfig, "Install", "Translucency", &v), 1);
    EXPECT_EQ(v, -42);
    EXPECT_EQ(configGetInt(fConfig, "Install", "Missing", &v), 0);
}

TEST_F(ConfigFixture, SplitsCommaLists) {
    struct Case {
        const char* value;
        std::vector<std::string> items;
    };
    // Leading spaces of an item are dropped, trailing ones stay, and empty items vanish. A list
    // without items comes back as null with count 0.
    const Case cases[] = {
        {"a, b,,c", {"a", "b", "c"}},
        {"  x  ,y", {"x  ", "y"}},
        {",,,", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        configSetString(fConfig, "L", "K", c.value);
        int count = -1;
        char** list = configSplitList(fConfig, "L", "K", &count);
        ASSERT_EQ(count, static_cast<int>(c.items.size())) << c.value;
        EXPECT_EQ(list == nullptr, c.items.empty());
        for (int i = 0; i < count; ++i) EXPECT_EQ(list[i], c.items[i]);
        configFreeList(list, count);
    }
}

TEST_F(ConfigFixture, LoadsThroughTheArchiveLayerAndSplitsLongLines) {
    ScratchDir dir;
    // The key line is 2 + 296 = 298 characters, so 43 v's are left over after the first 255.
    std::string longLine = "[S]\nK=" + std::string(296, 'v') + "\n";
    dir.write("long.ini", longLine);
    ASSERT_NE(archiveOpen(nullptr, nullptr, ""), kArchiveNoHandle);
    // The name differs in case from the file written above and must still be found.
    EXPECT_EQ(configLoad(fConfig, "LONG.INI", 1), 1);
    EXPECT_EQ(configLoad(fConfig, "missing.ini", 1), 0);
    // "K=" and 253 v's fill the first 255 characters; the rest is a line without "=".
    EXPECT_EQ(get("S", "K"), std::string(253, 'v'));
    archiveCloseAll();
    // With the last argument 0 the load has to work after the archives are closed.
    EXPECT_EQ(configLoad(fConfig, "long.ini", 0), 1);
}

}  // namespace
