// The campaign's rules: mission numbers, titles, the highest playable mission, the progress
// a won or skipped mission records, and the briefing texts. They are apart from the menus so
// that the game-over sequence's briefing does not bring the campaign menu and its game loop
// along.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/datafile.h"
#include "core/settings.h"
#include "session/menus/campaignmenu.h"
#include "session/rules/missionrules.h"

namespace {

// Turns mission numbers into table positions and back, reads from the settings how far the player
// may go, and cuts one passage out of a briefing file. The tens digit of a number is the campaign
// plus one and the ones digit the mission plus one, so 23 is campaign 1, mission 2, both counted
// from 0. Campaign 0 has its own progress setting and the others share one, whose number also
// tells which campaign has been reached. RecordCampaignProgress moves gMissionNumber on, so
// whoever needs the finished mission's number must read it first.
constexpr const char* kMissionTitles[kCampaignCount][kCampaignMissionCount] = {
    {"Growing Pains", "Welcome to the Neighborhood", "Island Fortress", "Economic Pressure", "Unexpected Eyes",
     "Standard Bug Hunts", "Situational Awareness", "The Hounds of War", "Not So Friendly Fire"},
    {"1001001 SOS", "Wave-lengths", "Superior Elevation", "Fiery Painful Death", "Mopping the Floors",
     "Moonrise Flight", "Necessary Adjustments", "Keep on Trucking", "Take down that Shield!"},
    {"A Hard, Cold Rock...", "...Is a Lousy Place to Die", "Opening a Doorway", "Landing Earth",
     "Rosie the Riveter Would be Proud", "Mission of Mercy", "Take the Chunnel Instead", "The Transition Between...",
     "...Light and Darkness"},
    {"Spawning Room", "Blooding Kryllax-untypes", "Mating Season", "Generation Null", "Terror on the Water",
     "Trampling Around", "Mountain Top", "Cancerous Growth", "A Four-Clawed War"},
};

/** Mission numbers from here on are past the last campaign. */
constexpr int16_t kPastLastMission = 50;

/** A briefing file is a few lines; anything longer is not one. */
constexpr long kMaxBriefingBytes = 64 * 1024;
// 99:59:59, or 359999 seconds, the longest time whose hours still fit in two digits.
constexpr int32_t kSecondsCap = 99 * 3600 + 59 * 60 + 59;

std::string trimmed(const std::string& s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t first = 0, last = s.size();
    while (first < last && blank(s[first])) ++first;
    while (last > first && blank(s[last - 1])) --last;
    return s.substr(first, last - first);
}

/** The whole file, or false when it cannot be opened or read. */
bool readWholeFile(const std::string& name, std::string& text) {
    DataFile* file = OpenDataFile(name.c_str(), "rb");
    if (!file) return false;
    text.clear();
    char buffer[4096];
    bool ok = true;
    for (;;) {
        const size_t n = ReadDataFile(buffer, 1, sizeof buffer, file);
        text.append(buffer, n);
        // Tested after each block is appended, so the text can pass the limit by up to one buffer
        // before the file is refused.
        if (long(text.size()) > kMaxBriefingBytes) {
            ok = false;
            break;
        }
        // A short read means the end of the file or an error; the ferror test after the loop tells
        // them apart.
        if (n < sizeof buffer) break;
    }
    if (std::ferror(file)) ok = false;
    CloseDataFile(file);
    return ok;
}

int progressSetting(int campaign) {
    return campaign == 0 ? kSettingCurrentCampaign1Mission : kSettingCurrentCampaignMission;
}

}  // namespace

// Clamped to the table: 35 gives 2, while 0 gives 0 and 51 gives the last campaign, 3.
int16_t CampaignIndex(int16_t n) { return int16_t(std::clamp(n / 10 - 1, 0, kCampaignCount - 1)); }

int16_t MissionIndex(int16_t n) { return int16_t(std::clamp(n % 10 - 1, 0, kCampaignMissionCount - 1)); }

int16_t CampaignMissionNumber(int campaign, int mission) { return int16_t(10 * (campaign + 1) + (mission + 1)); }

// Takes a campaign counted from 0 and returns the last open mission, also from 0. With 34 stored
// in the shared setting, campaign 2 gives 3, campaign 1 is done and campaign 3 is locked. Campaign
// 1 is exempt from the lock, so it is open even while the shared setting is still 0.
int HighestPlayableMission(int campaign) {
    const int32_t n = gSettings.getInt(progressSetting(campaign));
    const int e = CampaignIndex(int16_t(std::clamp<int32_t>(n, INT16_MIN, INT16_MAX)));
    if (campaign < e || n >= kPastLastMission) return kAllMissionsDone;
    if (campaign > e && campaign != 1) return kCampaignLocked;
    return std::max(0, int(n % 10) - 1);
}

const char* CampaignMissionTitle(int campaign, int mission) {
    if (campaign < 0 || campaign >= kCampaignCount || mission < 0 || mission >= kCampaignMissionCount) return "";
    return kMissionTitles[campaign][mission];
}

std::string CampaignMissionName(int campaign, int mission) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %i. %s", "Mission", mission + 1, CampaignMissionTitle(campaign, mission));
    return text;
}

// A section runs from its tag to the next '[' or the end of the text, so a bracket inside the
// prose cuts it short. The text before a mission has no tag and starts at the top of the file.
std::string BriefingSection(const std::string& fileText, int result) {
    size_t start = 0;
    if (result != kBriefingBeforeMission) {
        const char* tag = result == kBriefingWon ? "[WIN]" : "[LOSE]";
        const size_t at = fileText.find(tag);
        if (at == std::string::npos) return "No Info.";
        start = at + std::char_traits<char>::length(tag);
    }
    const size_t end = fileText.find('[', start);
    return trimmed(fileText.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

std::string ReadBriefingText(int16_t missionNumber, int result) {
    char name[32];
    std::snprintf(name, sizeof name, "descr%i.cam", int(missionNumber));
    std::string text;
    if (!readWholeFile(name, text) || text.empty()) return "Not found.";
    return BriefingSection(text, result);
}

// 3725 seconds become 01:02:05; a negative time shows as zero.
std::string FormatTotalGameTime(int32_t seconds) {
    const int32_t s = std::clamp(seconds, 0, kSecondsCap);
    char text[48];
    std::snprintf(text, sizeof text, "Total Game Time: %2.2i:%2.2i:%2.2i", int(s / 3600), int(s / 60 % 60),
                  int(s % 60));
    return text;
}

void RecordCampaignProgress(bool skipped) {
    const int c = CampaignIndex(gMissionNumber);
    const int m = MissionIndex(gMissionNumber);
    // One skip row per campaign holds the number of the last skipped mission. It is cleared only
    // when that same mission is later won, so winning another one leaves the mark.
    const int skipRow = kSettingLastCampaign1Skipped + c;
    if (skipped)
        gSettings.setInt(skipRow, gMissionNumber);
    else if (gSettings.getInt(skipRow) == gMissionNumber)
        gSettings.setInt(skipRow, 0);
    ++gMissionNumber;
    // Progress only goes up: replaying an early mission leaves a higher stored number alone.
    const auto raise = [](int row) {
        if (gSettings.getInt(row) < gMissionNumber) gSettings.setInt(row, gMissionNumber);
    };
    raise(c == 0 ? kSettingCurrentCampaign1Mission : kSettingCurrentCampaignMission);
    // After the ninth mission the number steps over the unused x0. From 19 it becomes 20, which
    // marks campaign 0 as done in its own setting, then 21, which opens campaign 1 in the shared
    // one.
    if (m == kCampaignMissionCount - 1) {
        ++gMissionNumber;
        raise(kSettingCurrentCampaignMission);
    }
    gSettings.setInt(kSettingLastCampaignPlayed, gMissionNumber);
    gSettings.save();
}
