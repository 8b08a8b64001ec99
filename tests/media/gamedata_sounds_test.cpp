// The generated game folder's sounds: every sound resource the game plays is there and
// decodes to the length its header gives, the continuous unit sounds loop inside their
// data, and every music track and cue named by a text resource decodes from its file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "VRK/memory.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "media/acmstream.h"
#include "tests/support/testpaths.h"

namespace {

constexpr uint32_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F;

size_t readResource(void* stream, void* buffer, size_t count) {
    return ReadSoundResourceStream(static_cast<SoundResourceStream*>(stream), buffer, count);
}

uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

class GeneratedSounds : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::current_path(testPath("QEL2_TEST_GAME_DIR"));
        InitPixelFormatFromMasks(kRed565, kGreen565, kBlue565);
        ASSERT_EQ(InitResources(), kResourceOk);
    }
    void TearDown() override { CloseResources(); }
};

/** The ids of every sound the game plays from the resource file. */
std::vector<int> playedSounds() {
    std::vector<int> ids;
    for (int id = 2059; id <= 2125; ++id)  // interface voices, less the group markers
        if (std::strncmp(kResourceNameTable[id], "V_START", 7) != 0) ids.push_back(id);
    for (int id = 2127; id <= 2662; ++id) ids.push_back(id);  // unit voices
    for (int id = 2665; id <= 3191; ++id) ids.push_back(id);  // unit sounds
    for (int id = 3227; id <= 3292; ++id) ids.push_back(id);  // effects
    return ids;
}

TEST_F(GeneratedSounds, EverySoundResourceDecodesToItsFullLength) {
    int looping = 0;
    std::vector<int16_t> buffer(1 << 16);
    for (int id : playedSounds()) {
        uint8_t header[kSoundStreamHeaderSize];
        SoundResourceStream* stream = nullptr;
        ASSERT_FALSE(OpenSoundResourceStream(id, header, &stream)) << kResourceNameTable[id];
        XACMStream s(nullptr, readResource);
        ASSERT_EQ(s.open(stream), kAcmStreamOk) << kResourceNameTable[id];
        EXPECT_EQ(s.channels(), 1);
        EXPECT_TRUE(s.rate() == 11025 || s.rate() == 22050) << kResourceNameTable[id];
        const uint32_t length = u32(header + 4);
        EXPECT_EQ(s.totalBytes(), length) << kResourceNameTable[id];
        uint32_t decoded = 0;
        for (int32_t got; (got = s.read(buffer.data(), int32_t(buffer.size() * 2))) > 0;) decoded += uint32_t(got);
        EXPECT_EQ(decoded, length) << kResourceNameTable[id];
        EXPECT_GT(length, 0u);
        EXPECT_LE(length, uint32_t(2 * 22050)) << kResourceNameTable[id];  // short sounds
        if (header[24] & 1) {
            ++looping;
            const uint32_t frames = length / 2, loopStart = u32(header + 16), loopEnd = u32(header + 20);
            EXPECT_LT(loopStart, loopEnd) << kResourceNameTable[id];
            EXPECT_LE(loopEnd, frames) << kResourceNameTable[id];
            EXPECT_GE(id, 2665) << "only unit sounds loop";
        }
        s.close();
        CloseSoundResourceStream(stream);
    }
    EXPECT_GT(looping, 100);  // the idle, moving and working sounds of the units
}

int idOf(const char* name) {
    for (int id = 0; id < kResourceIdCount; ++id)
        if (std::strcmp(kResourceNameTable[id], name) == 0) return id;
    return -1;
}

TEST_F(GeneratedSounds, SoundsOfIdlingMovingAndWorkingUnitsLoop) {
    struct Case {
        const char* name;
        bool loops;
    };
    const Case cases[] = {
        {"TANK1", true},     // idle
        {"TANK5", true},     // moving on land
        {"CORVT6", true},    // moving on water
        {"LVP10", true},     // working
        {"RADAR13", true},   // the radar turning
        {"TANK7", false},    // stopping
        {"TANK14", false},   // firing
        {"TANK15", false},   // exploding
        {"FIGHT19", false},  // taking off
    };
    for (const Case& c : cases) {
        uint8_t header[kSoundStreamHeaderSize];
        SoundResourceStream* stream = nullptr;
        ASSERT_FALSE(OpenSoundResourceStream(idOf(c.name), header, &stream)) << c.name;
        EXPECT_EQ((header[24] & 1) != 0, c.loops) << c.name;
        CloseSoundResourceStream(stream);
    }
}

TEST_F(GeneratedSounds, EveryMusicTrackAndCueDecodesFromItsFile) {
    std::vector<int16_t> buffer(26460);
    for (int id = 3193; id <= 3226; ++id) {
        char* text = LoadTextResource(id);
        ASSERT_NE(text, nullptr) << kResourceNameTable[id];
        const std::string name = text;
        memFree(text);
        XBufferedACMStream s(nullptr, kAcmRingSize, kAcmRingThreshold);
        ASSERT_EQ(s.open(name.c_str()), kAcmStreamOk) << name;
        EXPECT_EQ(s.channels(), 1) << name;
        const uint32_t total = s.totalBytes();
        const double seconds = double(total) / 2 / s.rate();
        EXPECT_GE(seconds, 1.5) << name;
        EXPECT_LE(seconds, 10.0) << name;
        uint32_t decoded = 0;
        for (int32_t got; (got = s.read(buffer.data(), int32_t(buffer.size() * 2))) > 0;) decoded += uint32_t(got);
        EXPECT_EQ(decoded, total) << name;
    }
}

}  // namespace
