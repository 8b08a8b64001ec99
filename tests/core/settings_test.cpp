/*
 * Tests the settings store and the INI text functions under it. A store keeps the file's text
 * together with cached numbers: loading fills both, numbers are read from the cache, and edits
 * change the text within room set aside at loading. Tests therefore check the value and often the
 * whole text as well. Saving writes only after a change, also when the store is destroyed. The
 * program folder and the victory type are globals, so tests that change them set them back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/objectstream.h"
#include "core/settings.h"
#include "tests/support/exitcatch.h"
#include "tests/support/scratch.h"

namespace {

std::string textOf(const SettingsStore& store) { return store.file().text; }

std::string readValue(SettingsStore& store, int row) {
    // The preset text comes back if getText does not write to the buffer, so a missing value
    // differs from an empty one.
    char buffer[64] = "untouched";
    store.getText(row, buffer, sizeof buffer);
    return buffer;
}

}  // namespace

TEST(SettingsStore, MissingFileIsCreatedFromTheDefaults) {
    ScratchDir dir;
    gProgramDirectory.clear();
    SettingsStore store;
    testing::internal::CaptureStdout();
    store.load();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nQEL2.INI File not found..  Using Defaults...\n");

    std::string file = dir.read("qel2.ini");
    EXPECT_EQ(file, DefaultSettingsText());
    EXPECT_EQ(file.rfind("[DEBUG]\r\ndebug=0\r\nall_visible=0\r\n", 0), 0u);
    for (const char* section : {"SETUP", "OPTIONS", "PREFERENCES", "MODEM", "TEAMS", "DIGITAL"}) {
        EXPECT_NE(file.find(std::string("\r\n\r\n[") + section + "]\r\n"), std::string::npos) << section;
    }
    // The first blank of the whole file must be the one in "Player 1", 7 characters after the
    // equals sign.
    EXPECT_EQ(file.find(" "), file.find("=Player 1") + 7);  // no blanks but inside default texts
    for (int row = 0; row < kSettingsRowCount; ++row) {
        const SettingsRow& entry = gSettingsTable[row];
        if (entry.kind == SettingKind::Integer) {
            EXPECT_EQ(store.getInt(row), std::stoi(entry.defaultText)) << entry.key;
        }
    }
    EXPECT_EQ(store.getInt(kSettingTimer), 180);
    EXPECT_EQ(readValue(store, kSettingRedStrategy), "random");
    EXPECT_EQ(readValue(store, kSettingModemPort), "Port Not Selected");
    EXPECT_FALSE(store.file().changed);  // the defaults are already in normal form
}

TEST(SettingsStore, FileThatCannotBeCreatedIsFatal) {
    ExitCatcher exits;
    ScratchDir dir;
    // The folder does not exist, so the defaults cannot be written and load ends the program.
    gProgramDirectory = "missing/folder/";
    SettingsStore store;
    testing::internal::CaptureStdout();
    try {
        store.load();
        FAIL() << "load returned";
    } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.code, kSettingsFatalCode);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nQEL2.INI File not found..  Using Defaults...\n\nUnable to Write File..  Disk Full?\n");
    gProgramDirectory.clear();
}

TEST(SettingsStore, HexValuesReadAndAreRewrittenInHex) {
    SettingsStore store;
    std::string text = "[OPTIONS]\r\ntimer=0x1F\r\nendturn = 45\r\nstart_gold=0150\r\n";
    ASSERT_TRUE(store.loadText(text.data(), text.size()));
    // Loading normalises numbers: 0150 is decimal, not octal, and its text becomes 150 although it
    // is never set. An edit keeps the base, so 200 goes back as 0xc8, and leaves the blanks around
    // the equals sign of endturn.
    EXPECT_EQ(store.getInt(kSettingTimer), 31);
    EXPECT_EQ(store.getInt(kSettingEndturn), 45);
    EXPECT_EQ(store.getInt(kSettingStartGold), 150);
    EXPECT_EQ(store.setInt(kSettingTimer, 200), 31);
    store.setInt(kSettingEndturn, 7);
    EXPECT_EQ(textOf(store), "[OPTIONS]\r\ntimer=0xc8\r\nendturn = 7\r\nstart_gold=150\r\n");
}

TEST(SettingsStore, KeysMatchWholeNotByPrefix) {
    SettingsStore store;
    // The longer keys stand first, so a prefix match would read 5 for timer and Bob for
    // modem_phone.
    std::string text =
        "[OPTIONS]\r\ntimer_extra=5\r\ntimer=60\r\n"
        "[MODEM]\r\nmodem_phone_name1=Bob\r\nmodem_phone=555\r\n"
        "[SETUP]\r\nmusic_level_old=1\r\n";
    ASSERT_TRUE(store.loadText(text.data(), text.size()));
    EXPECT_EQ(store.getInt(kSettingTimer), 60);
    EXPECT_EQ(store.getInt(kSettingMusicLevel), 70);  // only a longer key is there: default
    EXPECT_EQ(readValue(store, kSettingModemPhone), "555");
    EXPECT_EQ(readValue(store, kSettingModemPhoneName1), "Bob");
    store.setInt(kSettingTimer, 61);
    EXPECT_NE(textOf(store).find("timer_extra=5\r\ntimer=61\r\n"), std::string::npos);
}

TEST(SettingsStore, SectionHeadersStartALineAndMatchCase) {
    SettingsStore store;
    std::string text =
        "[SETUP]\r\nplayer_name=x [OPTIONS]\r\n"  // a bracket inside a value is no header
        "[options]\r\ntimer=1\r\nworld=3\r\n";
    ASSERT_TRUE(store.loadText(text.data(), text.size()));
    // [options] is not [OPTIONS], so its timer=1 and world=3 are not seen and the defaults 180 and
    // 0 apply.
    EXPECT_EQ(store.getInt(kSettingTimer), 180);
    EXPECT_EQ(store.getInt(kSettingWorld), 0);
    store.setInt(kSettingWorld, 4);  // no section: only the cache changes
    EXPECT_EQ(store.getInt(kSettingWorld), 4);
    EXPECT_EQ(textOf(store), text);
}

TEST(SettingsStore, RowsOutOfRangeAreIgnored) {
    SettingsStore store;
    std::string text = DefaultSettingsText();
    ASSERT_TRUE(store.loadText(text.data(), text.size()));
    EXPECT_EQ(store.getInt(kSettingsRowCount), 0);
    EXPECT_EQ(store.setInt(kSettingsRowCount, 5), 0);
    EXPECT_EQ(store.getInt(-1), 0);
    EXPECT_EQ(textOf(store), text);
}

TEST(SettingsStore, TextValuesCannotCreateOtherSettings) {
    SettingsStore store;
    std::string text = DefaultSettingsText();
    ASSERT_TRUE(store.loadText(text.data(), text.size()));
    // A line end in a value would start a new line on the next load, and timer=1 there would count
    // as a setting. CR LF and a bare LF are both refused, and the text stays as it was.
    EXPECT_FALSE(store.setText(kSettingPlayerName, "Bob\r\n[OPTIONS]\r\ntimer=1"));
    EXPECT_FALSE(store.setText(kSettingRedTeamName, "Eve\ntimer=1"));
    EXPECT_EQ(textOf(store), text);

    ASSERT_TRUE(store.setText(kSettingPlayerName, "[OPTIONS]"));
    std::string edited = textOf(store);
    SettingsStore again;
    ASSERT_TRUE(again.loadText(edited.data(), edited.size()));
    EXPECT_EQ(readValue(again, kSettingPlayerName), "[OPTIONS]");
    EXPECT_EQ(again.getInt(kSettingTimer), 180);
}

TEST(SettingsStore, TextReadsReportMissingAndEmptyValues) {
    SettingsStore store;
    std::string text = "[SETUP]\r\nplayer_name=   Ann  \r\nroot_server=\r\n";
    ASSERT_TRUE(store.loadText(text.data(), text.size()));
    // Blanks before the value are dropped, those after it are kept.
    EXPECT_EQ(readValue(store, kSettingPlayerName), "Ann  ");
    char buffer[8] = "keep";
    EXPECT_FALSE(store.getText(kSettingModemInit, buffer, sizeof buffer));  // no MODEM section
    EXPECT_STREQ(buffer, "keep");
    // An empty value returns false like a missing one but clears the buffer, while the missing one
    // left it alone.
    EXPECT_FALSE(store.getText(kSettingRootServer, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");
    // Size 3 leaves two characters and the terminator; a cut value still counts as found.
    EXPECT_TRUE(store.getText(kSettingPlayerName, buffer, 3));
    EXPECT_STREQ(buffer, "An");
}

TEST(SettingsStore, EditsBeyondTheRoomMadeAtLoadFailWithoutDamage) {
    SettingsStore store;
    std::string text = DefaultSettingsText();
    ASSERT_TRUE(store.loadText(text.data(), text.size()));
    // Room is counted as net growth over the old 8 characters: kIniGrowRoom + 9 is refused,
    // kIniGrowRoom + 8 uses the room to the last byte. After that even Player 10, one character
    // longer than Player 1, no longer fits.
    const int oldLength = 8;  // "Player 1"
    std::string tooLong(kIniGrowRoom + oldLength + 1, 'n');
    EXPECT_FALSE(store.setText(kSettingPlayerName, tooLong.c_str()));
    EXPECT_EQ(textOf(store), text);
    EXPECT_TRUE(store.setText(kSettingPlayerName, std::string(kIniGrowRoom + oldLength, 'n').c_str()));
    EXPECT_FALSE(store.setText(kSettingRedTeamName, "Player 10"));
    EXPECT_EQ(readValue(store, kSettingRedTeamName), "Player 1");
}

TEST(SettingsStore, TheRememberedPasswordLivesInAnOwnerOnlyFileOutsideTheSettings) {
    ScratchDir dir;
    SettingsStore store;
    std::string text = DefaultSettingsText();
    ASSERT_TRUE(store.loadText(text.data(), text.size()));
    char buffer[16] = "x";
    EXPECT_FALSE(store.setText(kSettingPassword, "s3cret pass"));  // no file named: none kept
    // Nothing in the test creates the folders of this path, so storing the password must.
    const std::string file = dir.path() + "/config/qel2/password";
    store.setPasswordFile(file);
    ASSERT_TRUE(store.setText(kSettingPassword, "s3cret pass"));
    EXPECT_EQ(textOf(store), text);  // the settings file holds no password
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // Only the owner may read and write; the mask leaves out the file type bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.read("config/qel2/password"), "s3cret pass");

    // A new start fills it in again.
    SettingsStore again;
    ASSERT_TRUE(again.loadText(text.data(), text.size()));
    again.setPasswordFile(file);
    EXPECT_TRUE(again.getText(kSettingPassword, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "s3cret pass");

    EXPECT_FALSE(store.setText(kSettingPassword, "a\nb"));
    EXPECT_EQ(dir.read("config/qel2/password"), "s3cret pass");
    ASSERT_TRUE(store.setText(kSettingPassword, ""));  // not remembered: the file goes at once
    EXPECT_NE(::stat(file.c_str(), &info), 0);
    EXPECT_FALSE(store.getText(kSettingPassword, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "");

    // An unreadable file reads as none.
    ASSERT_TRUE(store.setText(kSettingPassword, "pw"));
    ::chmod(file.c_str(), 0);
    // The root user reads files whatever their mode, so the check has to be left out there.
    if (::geteuid() != 0) {
        std::strcpy(buffer, "x");
        EXPECT_FALSE(store.getText(kSettingPassword, buffer, sizeof buffer));
        EXPECT_STREQ(buffer, "");
    }
    ::chmod(file.c_str(), 0600);
}

TEST(SettingsStore, APasswordAnOlderVersionLeftInTheSettingsFileGoes) {
    ScratchDir dir;
    SettingsStore store;
    std::string text = DefaultSettingsText();
    const std::string key = "password=";
    size_t at = text.find("\r\n" + key);
    ASSERT_NE(at, std::string::npos);
    // Adds 2 for the line end matched before the key; searching with it avoids a key that merely
    // ends in password.
    text.insert(at + 2 + key.size(), "4F2A19");
    ASSERT_TRUE(store.loadText(text.data(), text.size()));
    store.setPasswordFile(dir.path() + "/password");
    // Setting the empty password also blanks the value in the settings text, which is then equal
    // to the defaults again.
    ASSERT_TRUE(store.setText(kSettingPassword, ""));
    EXPECT_EQ(textOf(store), DefaultSettingsText());
}

TEST(SettingsStore, FileIsRewrittenOnlyAfterAChange) {
    ScratchDir dir;
    dir.write("qel2.ini", DefaultSettingsText());
    {
        SettingsStore store;
        ASSERT_TRUE(store.loadFile("qel2.ini"));
        // Overwrites the file behind the store's back: if save wrote anything, this word would be
        // gone.
        dir.write("qel2.ini", "sentinel");
        EXPECT_TRUE(store.save());
        EXPECT_EQ(dir.read("qel2.ini"), "sentinel");

        store.setInt(kSettingTimer, 99);
        EXPECT_TRUE(store.save());
        std::string saved = dir.read("qel2.ini");
        EXPECT_NE(saved.find("\r\ntimer=99\r\n"), std::string::npos);

        dir.write("qel2.ini", "sentinel");
        EXPECT_TRUE(store.save());  // nothing changed since the last save
        store.setInt(kSettingTimer, 99);  // the same value: no change either
        EXPECT_TRUE(store.save());
        EXPECT_EQ(dir.read("qel2.ini"), "sentinel");
        // Not followed by a save: the destructor at the end of the block has to write it.
        store.setInt(kSettingEndturn, 1);
    }
    EXPECT_NE(dir.read("qel2.ini").find("\r\nendturn=1\r\n"), std::string::npos);  // saved at the end
}

TEST(SettingsStore, LineFeedOnlyFileRoundTripsWithoutLoss) {
    ScratchDir dir;
    const std::string original =
        "[SETUP]\nplayer_name=Ann\nmusic_level=40\n\n[OPTIONS]\ntimer=0x10\nendturn=45\n"
        "[PREFERENCES]\ngame_speed=3";  // the last line has no line end
    dir.write("qel2.ini", original);
    {
        SettingsStore store;
        ASSERT_TRUE(store.loadFile("qel2.ini"));
        EXPECT_EQ(store.getInt(kSettingMusicLevel), 40);
        EXPECT_EQ(store.getInt(kSettingTimer), 16);
        EXPECT_EQ(store.getInt(kSettingGameSpeed), 3);
        EXPECT_EQ(readValue(store, kSettingPlayerName), "Ann");
        // Loading alone must not mark the text as changed, even with bare line feeds and a hex
        // number.
        EXPECT_FALSE(store.file().changed);
        store.setInt(kSettingEndturn, 50);
        // The last line has no end, and the value grows from one character to two right at the end
        // of the text.
        store.setInt(kSettingGameSpeed, 12);
        ASSERT_TRUE(store.setText(kSettingPlayerName, "Annabel"));
        EXPECT_TRUE(store.save());
    }
    EXPECT_EQ(dir.read("qel2.ini"),
              "[SETUP]\nplayer_name=Annabel\nmusic_level=40\n\n[OPTIONS]\ntimer=0x10\nendturn=50\n"
              "[PREFERENCES]\ngame_speed=12");
}

TEST(SettingsStore, SavedGamesCarryTheRunningVictoryType) {
    ScratchDir dir;
    SettingsStore store;
    std::string text = DefaultSettingsText();
    ASSERT_TRUE(store.loadText(text.data(), text.size()));
    store.setInt(kSettingTimer, 90);
    // The saved block takes this running value in place of the row's own, which stays 0.
    gVictoryType = 2;

    BinaryObjectWriter writer;
    ASSERT_TRUE(writer.open("game.bin"));
    EXPECT_TRUE(store.writeSection(writer, kSectionOptions));
    EXPECT_TRUE(store.writeSection(writer, kSectionPreferences));
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(dir.read("game.bin").size(), 64u + 36u);
    EXPECT_EQ(store.getInt(kSettingVictoryType), 0);

    store.setInt(kSettingTimer, 10);
    store.setInt(kSettingGameSpeed, 1);
    gVictoryType = 0;
    BinaryObjectReader reader;
    ASSERT_TRUE(reader.open("game.bin"));
    // With false the block is read past but not applied, so the preferences that follow it start
    // at the right byte.
    EXPECT_TRUE(store.readSection(reader, kSectionOptions, false));
    EXPECT_EQ(store.getInt(kSettingTimer), 10);
    EXPECT_EQ(gVictoryType, 0);
    EXPECT_TRUE(store.readSection(reader, kSectionPreferences, true));
    EXPECT_EQ(store.getInt(kSettingGameSpeed), 11);

    ASSERT_TRUE(reader.open("game.bin"));
    EXPECT_TRUE(store.readSection(reader, kSectionOptions, true));
    EXPECT_EQ(store.getInt(kSettingTimer), 90);
    EXPECT_EQ(gVictoryType, 2);
    EXPECT_EQ(store.getInt(kSettingVictoryType), 0);
    EXPECT_NE(textOf(store).find("\r\ntimer=90\r\n"), std::string::npos);

    // The options block is 64 bytes, so 40 end inside it. Timer has to keep 10, so the block must
    // be read whole before its values are applied.
    std::string bytes = dir.read("game.bin").substr(0, 40);  // a truncated block
    store.setInt(kSettingTimer, 10);
    reader.openMemory(bytes.data(), bytes.size());
    EXPECT_FALSE(store.readSection(reader, kSectionOptions, true));
    EXPECT_EQ(store.getInt(kSettingTimer), 10);  // nothing applied
    gVictoryType = 0;
}

TEST(IniFile, ListsOfNumbersReadItemByItem) {
    IniFile file;
    std::string text = "[LIST]\r\nvalues= 5, 7 ,0x1A,abc\r\nlines=1\r\nsecond line\r\n\r\nafter gap\r\n";
    ASSERT_TRUE(LoadIniBuffer(file, text.data(), text.size(), 0));
    ASSERT_TRUE(FindIniSection(file, "LIST"));
    int32_t value = -1;
    ASSERT_TRUE(ReadIniInt(file, "values", &value));
    EXPECT_EQ(value, 5);
    // Continues where the last read stopped, so these calls depend on their order.
    ASSERT_TRUE(ReadNextIniInt(file, &value));
    EXPECT_EQ(value, 7);
    ASSERT_TRUE(ReadNextIniInt(file, &value));
    EXPECT_EQ(value, 26);
    ASSERT_TRUE(ReadNextIniInt(file, &value));
    EXPECT_EQ(value, 0);  // no digits
    EXPECT_FALSE(ReadNextIniInt(file, &value));

    // Moves back to the first item. The buffer holds three characters and a terminator, so 0x1A is
    // cut to 0x1 and the next read still starts at abc.
    ASSERT_TRUE(FindIniKey(file, "values"));
    char item[4];
    ASSERT_TRUE(ReadIniListText(file, item, sizeof item));
    EXPECT_STREQ(item, "5");
    ASSERT_TRUE(ReadIniListText(file, item, sizeof item));
    EXPECT_STREQ(item, "7 ");
    ASSERT_TRUE(ReadIniListText(file, item, sizeof item));
    EXPECT_STREQ(item, "0x1");  // cut to the buffer, the rest of the item skipped
    ASSERT_TRUE(ReadIniListText(file, item, sizeof item));
    EXPECT_STREQ(item, "abc");
    EXPECT_FALSE(ReadIniListText(file, item, sizeof item));

    char line[32];
    std::vector<std::string> lines;
    ASSERT_TRUE(FindIniSection(file, "LIST"));
    while (ReadIniLine(file, line, sizeof line, false)) lines.push_back(line);
    // ReadIniLine ends at the blank line, so the text after the gap is not returned.
    EXPECT_EQ(lines, (std::vector<std::string>{"values= 5, 7 ,0x1A,abc", "lines=1", "second line"}));
}

TEST(IniFile, NumbersParseAsTheFormatSays) {
    struct Case { const char* text; int32_t value; };
    // Only a lower case x marks hex, and the digit before it is not checked, so 0XFF stops after 0
    // while 1x10 gives 16. Decimal overflow stops at INT32_MAX, and 0xffffffff is taken as a bit
    // pattern, giving -1.
    const Case cases[] = {{"12abc", 12}, {"abc", 0}, {"-40", -40}, {"0xFF", 255}, {"0xffffffff", -1},
                          {"99999999999", INT32_MAX}, {"0XFF", 0}, {"1x10", 16}};
    for (const Case& c : cases) EXPECT_EQ(ParseIniNumberText(c.text), c.value) << c.text;
    EXPECT_EQ(ParseHexNumber("1f"), 31);
    EXPECT_EQ(ParseHexNumber(""), 0);
    // Digits after the eighth are ignored.
    EXPECT_EQ(ParseHexNumber("123456789"), 0x12345678);
}
