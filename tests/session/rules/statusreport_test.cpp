// The mission status report as whole strings: victory-type blocks, campaign and scenario
// lines, the survivors list and the closing dashes.
#include "session/rules/statusreport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/settings.h"
#include "core/strings.h"
#include "session/rules/missionrules.h"
#include "session/rules/objectives.h"
#include "session/game/savedgame.h"
#include "tests/session/turnkit.h"
#include "world/gamestate.h"
#include "world/teams.h"
#include "world/unitcensus.h"
#include "world/unittype.h"

namespace {

// These tests build a whole mission report and compare it as one string, so a changed space, blank
// line or line order fails. Each table case is a function that arranges the global game state
// through the fixture's static helpers and returns the text it expects between the heading and the
// dashes. The shared test body runs that function first, then builds the report from the same
// globals. Two separate tests at the end search the report for a single line instead.
constexpr const char* kDashes = "----------------------------\n";

class StatusReport : public TurnKit {
public:
    // Every case starts from two teams in slots 0 and 1, fresh counters and turn 1, and sets only
    // what differs from that.
    void SetUp() override {
        TurnKit::SetUp();
        setKinds({kTeamLocalHuman, kTeamComputer});
        gObjectives = ObjectiveCounters();
        gMissionNumber = 0;
        gTurnNumber = 1;
        gSettings.setText(kSettingRedTeamName, "Reds");
        // Team names sit in consecutive settings in slot order, so adding the slot number reaches
        // the second team's name.
        gSettings.setText(kSettingRedTeamName + 1, "Greens");
    }
    void TearDown() override {
        // The lists and the census are globals that outlive the fixture, so counts written by one
        // case, such as a built type 18, would otherwise show up in the next report.
        gMissionDestinationList.clear();
        gMissionDisableList.clear();
        gMissionSpotList.clear();
        for (UnitCensus& census : gUnitCensus) census.clear();
        TurnKit::TearDown();
    }
    static void game(int fileType, int mission, int16_t victory = kVictoryEnemyUnits) {
        gSettings.setInt(kSettingGameFileType, fileType);
        gMissionNumber = int16_t(mission);
        gVictoryType = victory;
    }
    static std::string name(int32_t type) { return gUnitTypes[type].singularName; }
    // This does two jobs: it stores the counts for slots 0 and 1 and returns the lines they should
    // produce. Calling it inside a case's return expression is early enough, because the report is
    // built only after the case function has returned.
    static std::string survivors(int32_t reds, int32_t greens) {
        gObjectives.unitCount[0] = reds;
        gObjectives.unitCount[1] = greens;
        return "- 1. Reds: Survivors = " + std::to_string(reds) + "\n- 2. Greens: Survivors = " + std::to_string(greens) +
               "\n";
    }
};

struct ReportCase {
    // This becomes the test's name suffix, so it has to be unique in the table and made of letters
    // and digits.
    const char* name;
    std::function<std::string()> setUp;  ///< sets the game up and gives the lines between the heading and the dashes
};

class Reports : public StatusReport, public testing::WithParamInterface<ReportCase> {};

TEST_P(Reports, ReadAsWritten) {
    // This must run before the report is built, since it sets the state as well as giving the
    // expected text.
    const std::string body = GetParam().setUp();
    SharedString text("");
    BuildStatusReport(text);
    EXPECT_EQ(std::string(text.text()), "Status\n\n" + body + kDashes);
}

using S = StatusReport;

INSTANTIATE_TEST_SUITE_P(
    Games, Reports,
    testing::Values(
        ReportCase{"CustomVictoryWithNothing", [] {
                       S::game(kFileCustom, 0, kVictoryCustom);
                       // With no objectives set, the custom block shrinks to its closing blank
                       // line.
                       return std::string("\n");
                   }},
        ReportCase{"CustomVictoryObjectiveLines", [] {
                       S::game(kFileCustom, 0, kVictoryCustom);
                       gObjectives.unitCount[1] = 4;
                       gObjectives.objective1Total[1] = 2;
                       gObjectives.objective1Alive[1] = 1;
                       gObjectives.objective8Total[1] = 1;
                       // Greens keeps number 2 although Reds, with nothing set, gets no line: the
                       // number is the slot plus one, not a running count.
                       return std::string("- 2. Greens: Survivors = 4\n- Must be killed: 1.\n- Must be disabled: 0.\n\n");
                   }},
        ReportCase{"UnknownFileTypeAddsNothing", [] {
                       S::game(12, 0);
                       // The heading is followed directly by the dashes, without even the blank
                       // line that an empty custom block leaves.
                       return std::string();
                   }},
        ReportCase{"HotSeatReportsByVictoryType", [] {
                       S::game(kFileHotSeat, 0, kVictoryEnemyUnits);
                       gObjectives.unitCount[0] = 3;
                       gObjectives.unitCount[1] = 2;
                       // Lines of a victory block have no leading "- ", unlike the survivors list
                       // of the campaign missions.
                       return std::string("1. Reds: Survivors = 3\n2. Greens: Survivors = 2\n\n");
                   }},
        ReportCase{"AnimalsKilledOverTheTotal", [] {
                       S::game(kFileCustom, 0, kVictoryAnimals);
                       gObjectives.animalsTotal = 5;
                       gObjectives.animalsAlive = 2;
                       gTeams[0].event_counts[kStatAnimalsKilled] = 3;
                       // The total is worked out as 5 animals less 2 alive, giving 3/5, while each
                       // team's own figure comes from its event count.
                       return std::string("Animals Killed Total = 3/5\n1. Reds:3\n2. Greens:0\n\n");
                   }},
        ReportCase{"AnEliminatedTeamOnlyAmongTheSurvivors", [] {
                       S::game(kFileCampaign, 11);
                       gTeams[1].kind = kTeamEliminated;
                       // The survivors list keeps an eliminated team and shows it with 0; the next
                       // case shows the victory block dropping such a team.
                       return S::survivors(5, 0);
                   }},
        ReportCase{"AnEliminatedTeamLeftOutOfTheVictoryBlock", [] {
                       S::game(kFileCustom, 0, kVictoryEnemyUnits);
                       gTeams[1].kind = kTeamEliminated;
                       gObjectives.unitCount[0] = 5;
                       return std::string("1. Reds: Survivors = 5\n\n");
                   }},
        ReportCase{"Campaign12AtTurnOneShows29Turns", [] {
                       S::game(kFileCampaign, 12);
                       std::string lines;
                       for (int32_t type : {0, 2, 3, 15, 16}) lines += S::name(type) + ": 0 Built\n";
                       // Two blank lines are expected here, one ending the list of built types and
                       // one opening the turns line. The 29 goes with turn number 1 from SetUp.
                       return lines + S::name(28) + ": 0 Built\n\n" + "\nTurns to completion: 29.\n";
                   }},
        ReportCase{"Campaign36BeforeAResearchCenter", [] {
                       S::game(kFileCampaign, 36);
                       // The turns line is absent until the census holds a unit of type 18.
                       return S::name(18) + ": 0 Built\n\n";
                   }},
        ReportCase{"Campaign36AfterAResearchCenter", [] {
                       S::game(kFileCampaign, 36);
                       gUnitCensus[0].count[18] = 1;
                       // The countdown needs this stamp as well as the census count: a stamp of 4
                       // on turn 1 gives the 18 turns expected below.
                       gObjectives.campaignValues[kCampaignTurnStamp] = 4;
                       return S::name(18) + ": 1 Built\n\nTurns to completion: 18.\n\n";
                   }},
        ReportCase{"Campaign34WithAStartTallyOfZero", [] {
                       S::game(kFileCampaign, 34);
                       // A start tally of 0 would be a division by zero in the share, so the
                       // expected result is a plain 0%.
                       return "Buildings Lost: 0%.\n\n" + S::survivors(1, 1);
                   }},
        ReportCase{"Campaign34ShareLost", [] {
                       S::game(kFileCampaign, 34);
                       gObjectives.campaignValues[kCampaignStartTally] = 4;
                       gObjectives.campaignValues[kCampaignTally] = 3;
                       // 3 left of 4 at the start is 1 lost, and 1/4 gives 25%.
                       return "Buildings Lost: 25%.\n\n" + S::survivors(1, 1);
                   }},
        ReportCase{"Campaign37WithAStartTallyOfZero", [] {
                       S::game(kFileCampaign, 37);
                       // The destination line stays in at 0/0, whereas missions 17 and 21 drop the
                       // line of an empty list.
                       return S::name(103) + ": 0 Built\n" + S::name(106) + ": 0 Built\nKryllax Sea Units: 0%.\n" +
                              "Get to destination: 0/0\n" + S::survivors(2, 2);
                   }},
        ReportCase{"Campaign17EmptyDisableListLeavesItsLineOut", [] {
                       S::game(kFileCampaign, 17);
                       return S::name(63) + ": Enemy detected within radar range!\n" + S::survivors(1, 1);
                   }},
        ReportCase{"Campaign21EmptyListLeavesItsLineOut", [] {
                       S::game(kFileCampaign, 21);
                       return S::survivors(1, 1);
                   }},
        ReportCase{"Campaign20AddsNothing", [] {
                       S::game(kFileCampaign, 20);
                       // Not even the survivors list is written for this mission.
                       return std::string();
                   }},
        ReportCase{"Scenario20RemainingBuildings", [] {
                       S::game(kFileScenario, 20);
                       gUnitCensus[0].count[2] = 2;
                       gObjectives.miningStations[1] = 1;
                       // The two teams are measured differently: Reds by buildings in the census,
                       // Greens by the mining station counter. The survivors list follows after a
                       // blank line.
                       return "1. Reds: Remaining Buildings 2\n2. Greens: Remaining Mining Stations 1\n\n" +
                              S::survivors(0, 0);
                   }},
        ReportCase{"Scenario3RemainingThenSurvivors", [] {
                       S::game(kFileScenario, 3);
                       gUnitCensus[1].count[28] = 1;
                       // Here both teams are measured by buildings, so the single type 28 unit
                       // counts for Greens.
                       return "1. Reds: Remaining Buildings 0\n2. Greens: Remaining Buildings 1\n\n" + S::survivors(1, 1);
                   }}),
    [](const testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

TEST_F(StatusReport, TheAlienSlotIsNamedAlienTeam) {
    game(kFileCampaign, 11);
    // The slot needs a playing kind to be listed. Its printed number 7 is again the slot index
    // plus one.
    gTeams[kAlienTeam].kind = kTeamComputer;
    gObjectives.unitCount[kAlienTeam] = 9;
    EXPECT_NE(StatusReportText().find("- 7. Alien Team: Survivors = 9\n"), std::string::npos);
}

TEST_F(StatusReport, LongNamesAreNotCut) {
    game(kFileCustom, 0, kVictoryEnemyUnits);
    // The search below includes the text on both sides of the 70 letters, so a name cut at any
    // length would fail it.
    const std::string longName(70, 'x');
    gSettings.setText(kSettingRedTeamName, longName.c_str());
    EXPECT_NE(StatusReportText().find("1. " + longName + ": Survivors = 0\n"), std::string::npos);
}

}  // namespace
