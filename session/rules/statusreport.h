/** @file statusreport.h The plain-text status report of the game in progress that the game
 *  information window opens with: how far each objective of the mission has come and how many
 *  units each team still has. Campaign and scenario missions report by mission number, other
 *  games by the victory type. Reads the objective counters, the mission lists and the unit
 *  census; changes nothing. Main thread. */
#pragma once
#include <cstdint>
#include <string>

class SharedString;
class SmartList;

/** Appends the whole report, which always ends in the closing line of 28 dashes. */
void BuildStatusReport(SharedString& text);
/** The report as text (what BuildStatusReport appends). */
std::string StatusReportText();

/** The blocks of the report, each appended to the text. */
/** The team's objective lines of the custom victory; the number of lines appended. */
int AppendObjectiveLines(std::string& text, int16_t team);
void AppendCustomVictoryStatus(std::string& text);
void AppendMiningStationStatus(std::string& text);
void AppendAnimalStatus(std::string& text);
/** Counts the remaining buildings and appends one line per team that takes part. */
void AppendRemainingBuildingStatus(std::string& text);
void AppendFlagStatus(std::string& text);

/** Appends printf-style text, whole however long. */
[[gnu::format(printf, 2, 3)]] void AppendFormatted(std::string& text, const char* format, ...);

/** The name a team slot shows in reports: the player's team name setting, "Alien Team" for
 *  the alien slot and beyond. */
std::string ReportTeamName(int team);
