/** @file campaignmenu.h The campaign game: four campaigns of nine shipped missions played one
 *  after the other. RunCampaignMenu (from the new-game menu) shows the campaigns and their
 *  missions, lets the player pick a playable one and runs, mission after mission, the
 *  briefing, the options menu and the game; after a campaign mission the game-over sequence
 *  calls RunBriefingMenu with the result, which records the progress in the settings file.
 *  Mission numbers are 10 x (campaign + 1) + (mission + 1): 11-19, 21-29, 31-39, 41-49.
 *  Main thread. */
#pragma once
#include <cstdint>
#include <string>

constexpr int kCampaignCount = 4;
constexpr int kCampaignMissionCount = 9;
/** The last mission of the last campaign, which cannot be skipped. */
constexpr int16_t kLastCampaignMission = 49;
/** The briefing menu's results. */
constexpr int kBriefingBeforeMission = 0;
constexpr int kBriefingWon = 1;
constexpr int kBriefingLost = 2;
/** HighestPlayableMission of a campaign all done, and of a locked one. */
constexpr int kAllMissionsDone = 9;
constexpr int kCampaignLocked = -1;
/** The campaign list's and briefing's pictures. */
constexpr int32_t kCampaignMenuPicture = 3443;
constexpr int32_t kBriefingMenuPicture = 3444;
/** What a locked campaign's tab shows in the list. */
constexpr const char* kCampaignLockedText =
    "You cannot play this campaign until you have completed the previous campaign.\n\nPlease select another "
    "campaign.";

/** The campaign (0-3) and the mission (0-8) of a mission number. */
int16_t CampaignIndex(int16_t missionNumber);
int16_t MissionIndex(int16_t missionNumber);
/** 10 x (campaign + 1) + (mission + 1). */
int16_t CampaignMissionNumber(int campaign, int mission);
/** The highest playable mission of the campaign (0-8) from the progress settings, 9 when
 *  all nine are done, -1 when the campaign is locked. */
int HighestPlayableMission(int campaign);
/** The mission's title, "" out of range. */
const char* CampaignMissionTitle(int campaign, int mission);
/** "Mission <mission + 1>. <title>". */
std::string CampaignMissionName(int campaign, int mission);

/** The campaign menu and its missions; 0 when the player cancelled the menu, 1 when campaign
 *  play ended (the mission number went to 0, or past the last mission, or its file is
 *  missing). */
int RunCampaignMenu();
/** The briefing before (result 0) or after a mission (1 won, 2 lost; seconds is the game
 *  time then): 1 when the player went on (Continue, Retry or Skip), 0 when cancelled or quit
 *  (then gMissionNumber is 0). */
int RunBriefingMenu(int16_t missionNumber, int32_t seconds, int result);
/** Tests: when set, RunBriefingMenu calls it in place of the briefing menu. */
extern int (*gBriefingMenuHook)(int16_t missionNumber, int32_t seconds, int result);
/** A won (skipped false) or skipped mission: the skip mark, the next mission, the progress
 *  settings and last_campaign_played, and the settings file saved. */
void RecordCampaignProgress(bool skipped);

/** The part of a briefing file's text the result shows: before the first "[" (result 0),
 *  after "[WIN]" (1) or after "[LOSE]" (2), up to the next "[" or the end, without the
 *  surrounding blank space; "No Info." when the tag is missing. */
std::string BriefingSection(const std::string& fileText, int result);
/** The briefing text of the mission from "descr<n>.cam": its section, or "Not found." when
 *  the file cannot be read or is empty. */
std::string ReadBriefingText(int16_t missionNumber, int result);
/** "Total Game Time: hh:mm:ss", 99:59:59 from 100 hours on. */
std::string FormatTotalGameTime(int32_t seconds);
