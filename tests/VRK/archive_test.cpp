/*
 * Exercises the archive layer against real files: a fixture writes an archive, a patch folder and
 * a loose file into a scratch folder, and each test opens a record and reads, seeks, writes or
 * lists through it. Calls that open files by name take no handle but work on the current record,
 * so a record must be opened or selected first. That state belongs to the whole process, which is
 * why both fixtures reset the layer before and after a test. A second fixture changes bytes of a
 * small archive to check that damage ends in an error.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "VRK/archive.h"
#include "VRK/lzss.h"
#include "tests/support/scratch.h"
#include "tools/archivewriter/archivewriter.h"
#include "tools/lzsspack/lzsspack.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Storage = ArchiveWriter::Storage;

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Runs of 300 bytes alternate between the repeating letters a to g, which pack well, and generated
// noise, which does not. The same seed gives the same bytes, so the expected contents can be
// rebuilt at any time.
Bytes pattern(size_t n, uint32_t seed) {
    Bytes out(n);
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so the sequence is well defined. It advances for
        // the letter bytes too, although only the noise uses it.
        seed = seed * 214013u + 2531011u;
        out[i] = (i / 300) % 2 ? uint8_t(seed >> 16) : uint8_t('a' + i % 7);  // packs in places
    }
    return out;
}

// Reads in pieces of up to 1000 bytes until a read yields nothing. It starts at the stream's
// present position, so it gives the whole file only on a fresh or rewound stream.
Bytes readAll(ArchiveStream* s) {
    Bytes out;
    uint8_t buf[1000];
    size_t n;
    while ((n = archiveRead(buf, 1, sizeof buf, s)) > 0) out.insert(out.end(), buf, buf + n);
    return out;
}

Bytes readAt(ArchiveStream* s, long offset, size_t n) {
    Bytes out(n);
    EXPECT_EQ(archiveSeek(s, offset, 0), 0) << offset;
    // Shrinks the result to the bytes really read, so a read near the end gives a shorter vector
    // that compares unequal to a full one.
    out.resize(archiveRead(out.data(), 1, n, s));
    return out;
}

const Bytes kBig = pattern(40000, 1);
// Exactly two blocks, so the end of the member is also the end of a block.
const Bytes kTwoBlocks = pattern(2 * kLzssBlockSize, 2);
// Holds the three cases of line ends: a pair, a lone line feed, and a carriage return followed by
// a letter.
const Bytes kText = bytesOf("first line\r\nsecond\n\rA\r\n");

/** A scratch folder with the archive "test.dat", a patch folder and every record closed
 *  again afterwards. */
class ArchiveFiles : public ::testing::Test {
protected:
    void SetUp() override {
        archiveReset();  // a fresh layer: no record another test left open is the current one
        ArchiveWriter w;
        ASSERT_TRUE(w.add("README.TXT", bytesOf("from the archive\n"), Storage::Stored));
        ASSERT_TRUE(w.add("TEXT.TXT", kText, Storage::Packed));
        ASSERT_TRUE(w.add("big.bin", kBig, Storage::Blocks));
        ASSERT_TRUE(w.add("maps\\two.bin", kTwoBlocks, Storage::Blocks));
        ASSERT_TRUE(w.add("maps\\big.pak", kBig, Storage::Packed));
        ASSERT_TRUE(w.add("maps\\big.sto", kBig, Storage::Stored));
        ASSERT_TRUE(w.add("maps\\deep\\x.txt", bytesOf("deep\n"), Storage::Stored));
        ASSERT_TRUE(w.add("EMPTY.TXT", {}, Storage::Packed));
        // addRaw takes bytes that are already packed, then the kind and the unpacked length; "kind
        // zero" has 9 characters.
        ASSERT_TRUE(w.addRaw("ZERO.BIN", lzssPack(reinterpret_cast<const uint8_t*>("kind zero"), 9), 0, 9));
        // 0x30 is a kind the reader does not know; UnknownKindsCannotBeRead relies on this entry.
        ASSERT_TRUE(w.addRaw("ODD.BIN", bytesOf("odd"), 0x30, 3));
        ASSERT_TRUE(w.write(dir.path() + "/test.dat"));
        // The same name as a member but with other text, so a test can tell from the contents
        // which source was read.
        dir.write("patch/README.TXT", "from the patch folder\n");
        dir.write("patch/NEW.TXT", "only on disk\n");
        dir.write("loose.txt", "loose file\n");
    }
    // The memory functions and the patch filter are the layer's for the whole process.
    void TearDown() override { archiveReset(); }

    // The patch folder comes first here, but last in archiveOpen, where the prefix stands before
    // it.
    ArchiveHandle openTest(const char* patch = nullptr, const char* prefix = nullptr) {
        ArchiveHandle h = archiveOpen("test.dat", prefix, patch);
        EXPECT_NE(h, kArchiveNoHandle);
        return h;
    }

    ScratchDir dir;
};

TEST_F(ArchiveFiles, MembersOfEveryStorageKindReadBackWhole) {
    openTest();
    const struct {
        const char* name;
        Bytes expected;
    } cases[] = {
        {"big.bin", kBig},        {"maps\\two.bin", kTwoBlocks}, {"MAPS\\BIG.PAK", kBig},
        {"maps\\big.sto", kBig},  {"README.TXT", bytesOf("from the archive\n")},
        {"empty.txt", {}},        {"zero.bin", bytesOf("kind zero")},
    };
    for (const auto& c : cases) {
        ArchiveStream* s = archiveOpenFile(c.name, "rb");
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(archiveGetLength(s), long(c.expected.size())) << c.name;
        EXPECT_EQ(readAll(s), c.expected) << c.name;
        EXPECT_EQ(archiveEof(s), 1) << c.name;
        archiveCloseFile(s);

        // One byte more than the member, set to 0xEE: if the load writes past the expected length,
        // the last check sees it.
        Bytes loaded(c.expected.size() + 1, 0xEE);
        EXPECT_EQ(archiveLoadFile(c.name, loaded.data()), 0) << c.name;
        EXPECT_EQ(Bytes(loaded.begin(), loaded.end() - 1), c.expected) << c.name;
        EXPECT_EQ(loaded.back(), 0xEE) << c.name;
    }
}

TEST_F(ArchiveFiles, SeeksLandOnTheRightByteAcrossBlocks) {
    openTest();
    for (const char* name : {"big.bin", "maps\\big.pak", "maps\\big.sto"}) {
        ArchiveStream* s = archiveOpenFile(name, "rb");
        ASSERT_NE(s, nullptr);
        // Forward over a block, back behind the buffered block, across a block boundary.
        for (long at : {40000L - 5, 100L, 16380L, 32768L - 1, 0L, 16384L}) {
            Bytes got = readAt(s, at, 10);
            // The end is clipped to the data: at 39995 only 5 of the 10 bytes are left, and the
            // position must then be 40000.
            Bytes want(kBig.begin() + at, kBig.begin() + std::min<size_t>(at + 10, kBig.size()));
            EXPECT_EQ(got, want) << name << " at " << at;
            EXPECT_EQ(archiveTell(s), at + long(want.size())) << name;
        }
        // Ten before the end is byte 39990. Reading it moves to 39991, and 5 further on is 39996,
        // which is the size less 4.
        EXPECT_EQ(archiveSeek(s, -10, 2), 0);
        EXPECT_EQ(archiveGetChar(s), kBig[kBig.size() - 10]);
        EXPECT_EQ(archiveSeek(s, 5, 1), 0);
        EXPECT_EQ(archiveGetChar(s), kBig[kBig.size() - 4]);
        archiveCloseFile(s);
    }
}

TEST_F(ArchiveFiles, MemberOfWholeBlocksEndsExactlyAtItsLength) {
    openTest();
    ArchiveStream* s = archiveOpenFile("maps\\two.bin", "rb");
    ASSERT_NE(s, nullptr);
    // The length itself is a valid position, where the stream is at its end; one byte further is
    // refused.
    EXPECT_EQ(archiveSeek(s, 2 * kLzssBlockSize, 0), 0);
    EXPECT_EQ(archiveEof(s), 1);
    EXPECT_EQ(archiveGetChar(s), -1);
    EXPECT_EQ(archiveSeek(s, 2 * kLzssBlockSize + 1, 0), -1);
    EXPECT_EQ(archiveSeek(s, -1, 0), -1);
    EXPECT_EQ(archiveSeek(s, 0, 3), -1);
    archiveUngetChar('x', s);
    // The refused seeks have left the position at the end. Unget steps back by one and ignores the
    // character passed, so the member's own last byte is read, not the x.
    EXPECT_EQ(archiveGetChar(s), kTwoBlocks.back());
    archiveRewind(s);
    // Four bytes from two before the boundary take two from each block, so one read has to go on
    // into the next block.
    EXPECT_EQ(readAt(s, kLzssBlockSize - 2, 4),
              Bytes(kTwoBlocks.begin() + kLzssBlockSize - 2, kTwoBlocks.begin() + kLzssBlockSize + 2));
    archiveCloseFile(s);
}

TEST_F(ArchiveFiles, TextStreamsFoldLineEnds) {
    openTest();
    ArchiveStream* text = archiveOpenFile("text.txt", "rt");
    // A second stream on the same member keeps its own position and mode, so reading one does not
    // move the other.
    ArchiveStream* binary = archiveOpenFile("text.txt", "rb");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(binary, nullptr);
    char line[64];
    ASSERT_NE(archiveGetLine(line, sizeof line, text), nullptr);
    EXPECT_STREQ(line, "first line\n");
    ASSERT_NE(archiveGetLine(line, sizeof line, text), nullptr);
    EXPECT_STREQ(line, "second\n");
    // The carriage return is followed by A and not by a line feed, so it is no line end; the pair
    // after the A is folded into one character.
    EXPECT_EQ(archiveGetChar(text), '\r');  // a lone carriage return stays
    EXPECT_EQ(archiveGetChar(text), 'A');
    EXPECT_EQ(archiveGetChar(text), '\n');
    EXPECT_EQ(archiveGetLine(line, sizeof line, text), nullptr);
    ASSERT_NE(archiveGetLine(line, sizeof line, binary), nullptr);
    EXPECT_STREQ(line, "first line\r\n");
    archiveCloseFile(text);
    archiveCloseFile(binary);
}

TEST_F(ArchiveFiles, UngetRightAfterOpeningChangesNothing) {
    openTest();
    ArchiveStream* s = archiveOpenFile("maps\\big.pak", "rb");
    ASSERT_NE(s, nullptr);
    // There is no byte before position 0 to go back to, so the position stays where it is.
    archiveUngetChar('q', s);
    EXPECT_EQ(archiveTell(s), 0);
    EXPECT_EQ(archiveGetChar(s), kBig[0]);
    EXPECT_EQ(archiveGetChar(s), kBig[1]);
    // After two reads the position is 2; going back to 1 gives the second byte again, whatever
    // character was passed.
    archiveUngetChar(0, s);
    EXPECT_EQ(archiveGetChar(s), kBig[1]);
    archiveCloseFile(s);
}

TEST_F(ArchiveFiles, OpenModes) {
    // Without an archive the record serves files from the working directory, which is the scratch
    // folder holding loose.txt.
    archiveOpen(nullptr, nullptr, nullptr);
    const struct {
        const char* mode;
        bool opens;
        int kind;
    } cases[] = {
        {"rb", true, kArchiveStreamBinary}, {"r", true, kArchiveStreamText}, {"rt", true, kArchiveStreamText},
        {"r+", true, kArchiveStreamText},   {"b", false, 0},                  {"", false, 0},
    };
    for (const auto& c : cases) {
        ArchiveStream* s = archiveOpenFile("loose.txt", c.mode);
        ASSERT_EQ(s != nullptr, c.opens) << c.mode;
        if (!s) continue;
        // Masks out the other mode bits, such as the disk bit tested next, and leaves binary or
        // text. A mode without a b opens as text.
        EXPECT_EQ(s->mode & (kArchiveStreamBinary | kArchiveStreamText), c.kind) << c.mode;
        EXPECT_TRUE(s->mode & kArchiveStreamDisk);
        archiveCloseFile(s);
    }
    // "r+" writes: the "+" comes last.
    ArchiveStream* s = archiveOpenFile("loose.txt", "r+");
    ASSERT_NE(s, nullptr);
    // Writing starts at the beginning and does not cut the file: five bytes are replaced and "
    // file" stays.
    EXPECT_EQ(archivePutString("LOOSE", s), 0);
    archiveCloseFile(s);
    EXPECT_EQ(dir.read("loose.txt"), "LOOSE file\n");
}

TEST_F(ArchiveFiles, AtMostTenStreamsPerRecord) {
    openTest();
    std::vector<ArchiveStream*> open;
    for (int i = 0; i < kArchiveMaxStreams; ++i) {
        open.push_back(archiveOpenFile("readme.txt", "rb"));
        ASSERT_NE(open.back(), nullptr) << i;
    }
    EXPECT_EQ(archiveOpenFile("readme.txt", "rb"), nullptr);
    // Closing one stream frees its place in the record, and the next open returns that same
    // address. A pointer kept after the close would then refer to the new stream.
    archiveCloseFile(open[3]);
    ArchiveStream* again = archiveOpenFile("readme.txt", "rb");
    EXPECT_EQ(again, open[3]);
    EXPECT_EQ(archiveCloseFile(nullptr), -1);
}

TEST_F(ArchiveFiles, MembersCannotBeWritten) {
    openTest();
    ArchiveStream* s = archiveOpenFile("readme.txt", "rb");
    ASSERT_NE(s, nullptr);
    // Every writing call reports failure in its own way: the block write returns a count of 0, the
    // others -1.
    EXPECT_EQ(archiveWrite("abc", 1, 3, s), 0u);
    EXPECT_EQ(archivePutChar('a', s), -1);
    EXPECT_EQ(archivePutString("a", s), -1);
    EXPECT_EQ(archivePrintf(s, "%d", 1), -1);
    EXPECT_EQ(archiveWriteBig32(s, 1), -1);
    EXPECT_EQ(archiveOpenFile("readme.txt", "wb"), nullptr);  // no patch folder to write to
}

TEST_F(ArchiveFiles, ThePatchFolderWinsOverTheArchive) {
    openTest("patch");
    ArchiveStream* s = archiveOpenFile("readme.txt", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->mode & kArchiveStreamDisk);
    EXPECT_EQ(readAll(s), bytesOf("from the patch folder\n"));
    archiveCloseFile(s);
    ArchiveEntry e;
    ASSERT_EQ(archiveGetFileInfo("README.TXT", &e), 0);
    EXPECT_EQ(e.kind, kArchiveKindDisk);
    // The length is that of the text in the patch folder, 22 bytes with its line feed, not the 17
    // of the archive's member.
    EXPECT_EQ(e.length, 22u);
    ASSERT_EQ(archiveGetFileInfo("maps\\big.sto", &e), 0);
    EXPECT_EQ(e.kind, kArchiveKindStored | kArchiveKindMember);
    EXPECT_EQ(e.length, kBig.size());
    ASSERT_EQ(archiveGetFileInfo("zero.bin", &e), 0);
    EXPECT_EQ(e.kind, kArchiveKindPacked | kArchiveKindMember);  // kind 0 reads as 0x10
    EXPECT_EQ(archiveGetFileInfo("nothing.txt", &e), -1);
    // A folder that does not exist gives the same result as a missing file.
    EXPECT_EQ(archiveGetFileInfo("nodir\\readme.txt", &e), -1);
}

TEST_F(ArchiveFiles, WritesGoToThePatchFolder) {
    openTest("patch");
    ArchiveStream* s = archiveOpenFile("saved.txt", "wb");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(archivePrintf(s, "n=%d", 42), 4);
    EXPECT_EQ(archiveWriteBig16(s, 0x0102), 0);
    // The words are in the host's order; the call writes each with its highest byte first, as the
    // bytes read back from disk show.
    uint32_t words[] = {0x03040506};
    EXPECT_EQ(archiveWriteBig32Array(s, words, 1), 0);
    archiveCloseFile(s);
    EXPECT_EQ(dir.read("patch/saved.txt"), std::string("n=42\x01\x02\x03\x04\x05\x06"));
    s = archiveOpenFile("saved.txt", "rb");
    // Skips the four characters of n=42, which leaves 2 + 4 bytes: one 16-bit and one 32-bit
    // value. The next read finds nothing and fails.
    ASSERT_EQ(archiveSeek(s, 4, 0), 0);
    uint16_t v16;
    uint32_t v32;
    EXPECT_EQ(archiveReadBig16(s, &v16), 0);
    EXPECT_EQ(archiveReadBig32(s, &v32), 0);
    EXPECT_EQ(v16, 0x0102);
    EXPECT_EQ(v32, 0x03040506u);
    EXPECT_EQ(archiveReadBig32(s, &v32), -1);
    archiveCloseFile(s);
}

TEST_F(ArchiveFiles, AtNamesBypassPrefixAndPatchFolder) {
    openTest("patch", "maps");
    ArchiveStream* s = archiveOpenFile("two.bin", "rb");  // prefix "maps\" in front
    ASSERT_NE(s, nullptr);
    archiveCloseFile(s);
    // The prefix turns the name into maps\big.bin, but this member lies in the root.
    EXPECT_EQ(archiveOpenFile("big.bin", "rb"), nullptr);
    s = archiveOpenFile("@big.bin", "rb");  // the root, without the prefix
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(archiveGetLength(s), long(kBig.size()));
    archiveCloseFile(s);
    s = archiveOpenFile("@loose.txt", "rb");  // on disk as given, not in patch/
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(readAll(s), bytesOf("loose file\n"));
    archiveCloseFile(s);
    // After the @ a full path works as well, here with the case of the file name changed.
    s = archiveOpenFile(("@" + dir.path() + "/patch/new.txt").c_str(), "rb");
    ASSERT_NE(s, nullptr);
    archiveCloseFile(s);
}

TEST_F(ArchiveFiles, TheDefaultRecordReadsAndWritesTheWorkingDirectory) {
    ArchiveHandle h = archiveOpen(nullptr, nullptr, nullptr);
    ASSERT_NE(h, kArchiveNoHandle);
    // The first record opened becomes the current one without being selected.
    EXPECT_EQ(archiveGetCurrent(), h);
    ArchiveStream* s = archiveOpenFile("LOOSE.TXT", "rt");  // case-insensitive on the host
    ASSERT_NE(s, nullptr);
    char line[32];
    EXPECT_STREQ(archiveGetLine(line, sizeof line, s), "loose file\n");
    archiveCloseFile(s);
    // Names use backslashes on every host; the layer finds the folder patch all the same.
    s = archiveOpenFile("patch\\out.txt", "wt");
    ASSERT_NE(s, nullptr);
    archivePutString("x", s);
    archiveCloseFile(s);
    EXPECT_EQ(dir.read("patch/out.txt"), "x");
    // Exactly the 11 bytes of the file with its line feed: a load adds no terminator and needs no
    // room for one.
    Bytes buf(11);
    EXPECT_EQ(archiveLoadFile("loose.txt", buf.data()), 0);
    EXPECT_EQ(buf, bytesOf("loose file\n"));
}

TEST_F(ArchiveFiles, ReadStoredGivesThePackedBytes) {
    openTest("patch");
    // Starting at -1 shows that the call itself sets the values, also where the result is 0.
    long stored = -1, length = -1;
    uint8_t* data = nullptr;
    ASSERT_EQ(archiveReadStored("maps\\big.pak", &stored, &length, &data), 0);
    EXPECT_EQ(length, long(kBig.size()));
    Bytes out(kBig.size());
    // For a packed member the data is as long as stored says, and length is the size after
    // unpacking, so the output buffer is sized by length.
    EXPECT_EQ(lzssDecodeMemory(data, stored, out.data(), out.size()), long(kBig.size()));
    EXPECT_EQ(out, kBig);
    // The caller owns the data and returns it through the layer's own free function, because the
    // layer's allocator can be replaced.
    archiveMemFree(data);
    ASSERT_EQ(archiveReadStored("new.txt", &stored, &length, &data), 0);
    // For a file on disk stored is 0 and the data is the plain file, so length is then its size.
    EXPECT_EQ(stored, 0);
    EXPECT_EQ(std::string(data, data + length), "only on disk\n");
    archiveMemFree(data);
}

TEST_F(ArchiveFiles, UnknownKindsCannotBeRead) {
    openTest();
    // The unknown kind is refused when the file is opened, so no stream exists that could fail
    // later.
    EXPECT_EQ(archiveOpenFile("odd.bin", "rb"), nullptr);
    uint8_t buf[8];
    EXPECT_EQ(archiveLoadFile("odd.bin", buf), -1);
}

TEST_F(ArchiveFiles, RecordsAreCountedSelectedAndClosed) {
    std::vector<ArchiveHandle> handles;
    // Fills every place, so that the next open has to fail.
    for (int i = 0; i < kArchiveMaxRecords; ++i) handles.push_back(archiveOpen(nullptr, nullptr, ""));
    EXPECT_EQ(archiveCount(), kArchiveMaxRecords);
    EXPECT_EQ(archiveOpen(nullptr, nullptr, ""), kArchiveNoHandle);
    // Opening further records does not change the current one; that takes archiveSelect.
    EXPECT_EQ(archiveGetCurrent(), handles[0]);
    EXPECT_EQ(archiveSelect(handles[4]), 0);
    EXPECT_EQ(archiveGetCurrent(), handles[4]);
    EXPECT_EQ(archiveSelect(0), -1);
    EXPECT_EQ(archiveSelect(kArchiveNoHandle), -1);
    EXPECT_EQ(archiveSelect(handles[4] + 8), -1);
    EXPECT_EQ(archiveClose(handles[4]), 0);
    // Closing the current record leaves none current, although other records are still open, so a
    // file cannot be opened until one is selected.
    EXPECT_EQ(archiveGetCurrent(), kArchiveNoHandle);
    EXPECT_EQ(archiveClose(handles[4]), -1);
    EXPECT_EQ(archiveOpenFile("loose.txt", "rb"), nullptr);  // no current record
    EXPECT_EQ(archiveCount(), kArchiveMaxRecords - 1);
}

TEST_F(ArchiveFiles, ListsFilesByExtensionFromArchiveAndPatchFolder) {
    openTest("patch");
    char** names = nullptr;
    char** lines = nullptr;
    // The 12 is the size of a line buffer with its terminator, so at most 11 characters of a first
    // line are kept: "only on disk" becomes "only on dis".
    int n = archiveListFiles("*.txt", &names, &lines, 12);
    // README.TXT exists in both sources but counts once. The text file in maps\deep is not listed,
    // since only the folder named in the pattern is searched.
    ASSERT_EQ(n, 4);
    std::vector<std::pair<std::string, std::string>> got;
    for (int i = 0; i < n; ++i) got.emplace_back(names[i], lines[i]);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                       {"EMPTY.TXT", ""},
                       {"NEW.TXT", "only on dis"},
                       {"README.TXT", "from the pa"},  // the patch folder's file comes first
                       {"TEXT.TXT", "first line"}}));
    // Both arrays come from the layer and are freed together; the call also sets the two pointers
    // to null.
    archiveFreeFileList(&names, &lines);
    EXPECT_EQ(names, nullptr);
    EXPECT_EQ(lines, nullptr);
    EXPECT_EQ(archiveListFiles("*.text", &names, nullptr, 0), 0);
    EXPECT_EQ(archiveListFiles("maps\\*.sto", &names, nullptr, 0), 1);
    // The folder of the pattern is not part of the names returned.
    EXPECT_STREQ(names[0], "BIG.STO");
    archiveFreeFileList(&names, nullptr);
    EXPECT_EQ(archiveListFiles("nodir\\*.sto", &names, nullptr, 0), 0);
}

TEST_F(ArchiveFiles, ListsDirectories) {
    openTest("patch");
    // Exists on disk only, so listing maps has to join DEEP from the archive with extra from the
    // patch folder.
    std::filesystem::create_directories(dir.path() + "/patch/maps/extra");
    const struct {
        const char* path;
        std::vector<std::string> expected;
    } cases[] = {
        {".", {"MAPS", "MAPS\\DEEP"}},
        {"maps", {"DEEP", "extra"}},
        {"@\\maps\\deep", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        ArchiveDirectoryList* list = nullptr;
        int n = archiveListDirectories(c.path, &list);
        std::vector<std::string> got;
        // Copies the names, because the list is freed before the next case.
        for (int i = 0; i < n; ++i) got.emplace_back(list->names[i]);
        EXPECT_EQ(got, c.expected) << c.path;
        archiveFreeDirectoryList(list);
    }
}

TEST(ArchivePatchNames, HashUsesTheFirstHalfOfTheLastComponent) {
    // Of two characters only the first counts, so the hash cannot tell these names apart. Equal
    // hashes do not mean equal names.
    EXPECT_EQ(patchNameHash("AB"), patchNameHash("AZ"));
    // The folder is dropped and the case ignored before the half is taken.
    EXPECT_EQ(patchNameHash("dir\\ab"), patchNameHash("AQ"));
    EXPECT_EQ(patchNameHash("ABCDEF"), patchNameHash("abcxyz"));  // only "ABC" counts
    EXPECT_NE(patchNameHash("ABCDEF"), patchNameHash("AZCDEF"));
    EXPECT_EQ(patchNameHash("ABCDEFG"), patchNameHash("ABCDXYZ"));  // seven: the first four
    // 'A' * 'B' * ... : the product keeps 31 bits; index = bits 16-30.
    uint32_t h = 1;
    // file.txt has 8 characters with its extension, so the first four count. 70 * 73 * 76 * 69 is
    // 26796840, and shifted right by 16 that gives index 408.
    for (char c : std::string("FILE")) h = (h * uint8_t(c)) & 0x7FFFFFFF;
    EXPECT_EQ(patchNameHash("c:\\x\\file.txt", '\\'), h >> 16);
    EXPECT_EQ(patchNameHash("x/file.txt", '/'), h >> 16);
}

TEST_F(ArchiveFiles, FilterServesClearedNamesFromTheArchive) {
    // The patch folder of this test is the working directory, so this file hides the member of the
    // same name for as long as its bit is set.
    dir.write("README.TXT", "shadow on disk\n");
    archiveEnablePatchBitmap();
    // The filter is switched on before the record is opened, since opening is what builds the
    // record's bitmap.
    ArchiveHandle h = openTest("");
    ASSERT_NE(archiveCurrentRecord()->patchBitmap, nullptr);
    // Every file under the patch folder (the working directory, recursively) has its bit.
    ArchiveStream* s = archiveOpenFile("README.TXT", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->mode & kArchiveStreamDisk);
    archiveCloseFile(s);
    // With the bit cleared the disk file is no longer looked for.
    std::memset(archiveCurrentRecord()->patchBitmap, 0, kArchivePatchBitmapBytes);
    // The file is still on disk; only the cleared bit sends the lookup to the archive.
    s = archiveOpenFile("README.TXT", "rb");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->mode & kArchiveStreamMember);
    EXPECT_EQ(readAll(s), bytesOf("from the archive\n"));
    archiveCloseFile(s);
    // Writing a file sets its bit, so it is found afterwards.
    s = archiveOpenFile("fresh.txt", "wb");
    archiveCloseFile(s);
    s = archiveOpenFile("fresh.txt", "rb");
    // All bits were cleared above, so the file can be found only because opening it for writing
    // set its bit again.
    EXPECT_NE(s, nullptr);
    archiveCloseFile(s);
    EXPECT_EQ(archiveBuildPatchBitmap(h), 0);
    EXPECT_EQ(archiveAddPatchName("x/abc", '/'), 0);
    // Three characters round up to the first two: 65 * 66 is 4290, which is below 65536 and so
    // gives index 0.
    uint32_t index = patchNameHash("ABC");
    EXPECT_EQ(index, 0u);  // short names give small products: bits 16-30 are clear
    // Eight names share a byte: index / 8 picks the byte and index % 8 the bit, counted from the
    // lowest.
    EXPECT_TRUE(archiveCurrentRecord()->patchBitmap[index / 8] & (1 << index % 8));
}

int gAllocations = 0;
// Passes on to malloc, so std::free is the matching release function for this and for the copy
// function below.
void* countingAlloc(size_t n) {
    ++gAllocations;
    return std::malloc(n);
}
char* countingStrdup(const char* s) {
    ++gAllocations;
    return strdup(s);
}

TEST_F(ArchiveFiles, MemoryFunctionsAreFixedOnceTheLayerAllocated) {
    // Each test runs as its own process, so the layer has allocated nothing yet.
    archiveSetMemoryFunctions(countingAlloc, countingStrdup, std::free);
    openTest();
    int after = gAllocations;
    EXPECT_GT(after, 0);
    // If these nulls were accepted, the counting functions would be gone and the count could not
    // rise with the next open.
    archiveSetMemoryFunctions(nullptr, nullptr, nullptr);  // ignored now
    ArchiveStream* s = archiveOpenFile("big.bin", "rb");
    EXPECT_GT(gAllocations, after);
    archiveCloseFile(s);
}

int gProgressCalls = 0;
void onProgress() { ++gProgressCalls; }

TEST_F(ArchiveFiles, ReadProgressFollowsTheBytes) {
    openTest();
    archiveSetReadProgress(onProgress, 10000);
    Bytes buf(kBig.size());
    ASSERT_EQ(archiveLoadFile("maps\\big.sto", buf.data()), 0);
    // 40000 bytes with a call for every 10000 make 4.
    EXPECT_EQ(gProgressCalls, 4);
    ArchiveStream* s = archiveOpenFile("big.bin", "rb");
    readAll(s);
    archiveCloseFile(s);
    // The count was not reset: the same 40000 bytes, now unpacked from blocks and read in small
    // pieces, add another 4.
    EXPECT_EQ(gProgressCalls, 8);
    archiveSetReadProgress(nullptr, 0);
}

/** An archive whose bytes are changed after writing. */
class DamagedArchive : public ::testing::Test {
protected:
    void SetUp() override { archiveReset(); }
    void TearDown() override { archiveReset(); }
    Bytes build() {
        ArchiveWriter w;
        w.add("A.BIN", kTwoBlocks, Storage::Blocks);
        return w.build();
    }
    // Writes the bytes over bad.dat before opening it, so a record from an earlier case should be
    // closed first.
    ArchiveHandle open(const Bytes& bytes) {
        dir.write("bad.dat", std::string(bytes.begin(), bytes.end()));
        return archiveOpen("bad.dat", nullptr, nullptr);
    }
    ScratchDir dir;
};

TEST_F(DamagedArchive, TruncatedDirectoryFailsToOpen) {
    Bytes b = build();
    // Each cut leaves too little of the archive to read its directory, down to an empty file.
    for (size_t cut : {size_t(0), size_t(10), size_t(20), size_t(40)}) {
        EXPECT_EQ(open(Bytes(b.begin(), b.begin() + cut)), kArchiveNoHandle) << cut;
    }
}

TEST_F(DamagedArchive, FileTableWithWrongDataSizeFailsToOpen) {
    Bytes b = build();
    size_t fileTable = 16 + 1;  // directory table: header and the root's empty key
    b[fileTable + 11] = 12;     // data size 12 instead of 16
    EXPECT_EQ(open(b), kArchiveNoHandle);
}

TEST_F(DamagedArchive, BadBlocksEndReadsWithoutLooping) {
    Bytes good = build();
    // The packed member is the last thing in the archive, so its start is found by counting its
    // size back from the end.
    size_t data = good.size() - lzssPackBlocks(kTwoBlocks.data(), kTwoBlocks.size()).size();
    const struct {
        const char* name;
        size_t at;
        Bytes bytes;
    } cases[] = {
        {"packed block yielding nothing", data, {0x00, 0x00}},
        {"stored block too large", data, {0xFF, 0xFF}},
        {"stored block too small", data, {0x80, 0x01}},
    };
    for (const auto& c : cases) {
        Bytes b = good;
        // Replaces only the first two bytes of the member's data, where the first block states its
        // kind and size. The directory stays whole, so the archive still opens.
        std::copy(c.bytes.begin(), c.bytes.end(), b.begin() + c.at);
        ASSERT_NE(open(b), kArchiveNoHandle) << c.name;
        ArchiveStream* s = archiveOpenFile("a.bin", "rb");
        ASSERT_NE(s, nullptr) << c.name;
        uint8_t buf[100];
        // The damage is met on the first read, which must return 0 instead of trying the same
        // block again.
        EXPECT_EQ(archiveRead(buf, 1, sizeof buf, s), 0u) << c.name;
        EXPECT_EQ(archiveGetChar(s), -1) << c.name;
        archiveCloseFile(s);
        Bytes out(kTwoBlocks.size());
        // Loading the whole member has to report an error, not a short result.
        EXPECT_EQ(archiveLoadFile("a.bin", out.data()), -1) << c.name;
        // An open record stays current when another is opened, so without this the next case would
        // still read from the previous one.
        archiveCloseAll();
    }
}

TEST_F(DamagedArchive, EntryBeyondTheFileIsRefused) {
    Bytes b = build();
    // The cut takes bytes from the member's data and leaves the directory readable. The archive
    // therefore opens, and the entry is refused only when its file is asked for.
    b.resize(b.size() - 100);
    ASSERT_NE(open(b), kArchiveNoHandle);
    EXPECT_EQ(archiveOpenFile("a.bin", "rb"), nullptr);
}

}  // namespace
