// The game-over sequence and the game summary window. The summary's texts are typed out on
// the platform clock; a key finishes every text at once, Space redraws the summary, Enter or
// Esc (the OK button) leaves it.
#include "session/game/gameover.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/ticks.h"
#include "media/soundmanager.h"
#include "multiplayer/placeholders.h"
#include "platform/systime.h"
#include "ui/sessionlinks.h"
#include "multiplayer/sessionlinks.h"
#include "session/mapview/mapframe.h"
#include "session/rules/missionrules.h"
#include "session/rules/objectives.h"
#include "session/menus/campaignmenu.h"
#include "session/game/savedgame.h"
#include "session/rules/statusreport.h"
#include "ui/button.h"
#include "ui/controlpanel.h"
#include "ui/cursors.h"
#include "ui/drawtarget.h"
#include "ui/imagedraw.h"
#include "ui/messagebox.h"
#include "ui/textdraw.h"
#include "ui/window.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitcensus.h"
#include "VRK/keycodes.h"

// Ends a game: ShowGameOver stops the sounds, shows the outcome message and clears the game
// screen, then hands a campaign to the briefing menu or runs the summary window for other games.
// For the summary, GameSummaryContents gathers the texts, DrawGameSummary lays them out and
// TypewriterText types each one, blocking until it is done. The colours and the typing delay are
// globals that must be set before drawing starts. Both paths finish by setting gGameState to
// kGameStateLeaving.
uint8_t gGameEnded = 0;
SummaryColours gSummaryColours;
// Milliseconds per typed character; 0 means no waiting and no typing sound. ShowGameOver sets it
// once per summary and a key during typing zeroes it, so all later texts, a redraw with Space
// included, appear at once.
int32_t gTypingDelayMs = 0;

namespace {

constexpr int32_t kWonVoice = 2109;
constexpr int32_t kWonMusic = 3210;
constexpr int32_t kLostMusic = 3211;
constexpr int32_t kSummaryPicture = 3356;
constexpr int16_t kOkButtonX = 271, kOkButtonY = 449;
constexpr int32_t kSummaryOverlay = 1388;
constexpr int32_t kOverlayBottom = 475;
constexpr int32_t kTypingSound = 3231;
constexpr int kTitleFont = 1, kHeaderFont = 3, kValueFont = 5;
constexpr int32_t kButtonMargin = 2;
constexpr uint32_t kIdleWaitMs = 5;
constexpr int kRowHeight = 40;
constexpr int kFirstRowY = 120;
// Column k starts at 117 + k * 57. The longest list, the nine columns of kVictoryEnemyUnits,
// therefore ends at 117 + 8 * 57 + 58 = 631. Boxes are one pixel wider than the step, so no bright
// gap shows between neighbours.
constexpr int kColumnX = 117, kColumnStep = 57, kColumnWidth = 58, kColumnHeaderWidth = 57;
// The box runs from 80 to 360: one header row of 40, then room for six team rows from kFirstRowY
// on.
constexpr int kColumnsTop = 80, kColumnsHeight = 280;
/** The campaign hand-off's results. */
constexpr int kMissionWon = 1, kMissionNotWon = 2;
/** The connection kind of the online service, whose games show the player's rating. */
constexpr int32_t kOnlineService = 4;
constexpr int kPercent = 100;

constexpr auto add = AppendFormatted;

std::string number(int32_t value) { return std::to_string(value); }

bool hotSeat() { return gHotSeatPlayers != 0; }

/** The first team slot at this machine, -1 when none is left. */
int firstLocalHumanTeam() {
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if (TeamKindOf(team) == kTeamLocalHuman) return team;
    return -1;
}

// Drops the low bits that the screen format cannot hold, then shifts each channel into place. With
// a 5-6-5 layout, 235, 219, 186 become 29, 54, 23 and pack to 0xEED7.
Pixel summaryPixel(int r, int g, int b) {
    return Pixel(((r >> gRedLoss) << gRedShift) | ((g >> gGreenLoss) << gGreenShift) | ((b >> gBlueLoss) << gBlueShift));
}

// Packs two 16-bit pixels into one value: the text colour in the low half, the outline in the high
// half.
uint32_t textColour() { return uint32_t(gSummaryColours.text) | (uint32_t(gSummaryColours.outline) << 16); }

/** Halves the box's pixels and flushes it. */
void darkenBox(const DrawTarget& target, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const Rect surface = TargetSurface(target);
    // The box is clipped to the surface, with right and bottom exclusive, so a box reaching over
    // an edge writes nothing outside the pixels.
    for (int32_t y = std::max(top, surface.top); y < std::min(bottom, surface.bottom); ++y) {
        // The pitch counts pixels, not bytes, because it is added to a pixel pointer.
        Pixel* row = target.pixels + ptrdiff_t(y) * target.pitch;
        // The shift halves all channels at once but lets a channel's lowest bit fall into its
        // neighbour; the mask clears those strays. Darkening is cumulative: a second pass over the
        // same pixels halves them again.
        for (int32_t x = std::max(left, surface.left); x < std::min(right, surface.right); ++x)
            row[x] = Pixel((row[x] >> 1) & gHalfBrightMask);
    }
    if (target.window) windowDrawRect(target.window, ScreenRect{left, top, right, bottom});
}

std::string victoryLabel(int type) { return VictoryConditionText(type); }

// A negative count is shown without its sign in angle brackets: -3 becomes "<3>".
std::string capturedValue(int32_t value) {
    if (value >= 0) return number(value);
    std::string text;
    add(text, "<%i>", -value);
    return text;
}

std::string ratio(int32_t a, int32_t b) {
    std::string text;
    add(text, "%i/%i", a, b);
    return text;
}

// Values keep the order of teams, so the value at index n belongs to the team row at index n. The
// callback is a plain function pointer, which a capturing lambda cannot become; columns that need
// a total or another lambda are filled by loops instead.
SummaryColumn column(const char* header, const std::vector<int>& teams, std::string (*value)(int team)) {
    SummaryColumn c{header, {}};
    for (int team : teams) c.values.push_back(value(team));
    return c;
}

int16_t stat(int team, int index) { return gTeams[team].event_counts[index]; }

// In hot seat the result depends on whether a local human team is still there, and gOutcome is not
// consulted. Otherwise it follows gOutcome, not the argument given to ShowGameOver.
std::string resultLine() {
    std::string text;
    if (hotSeat()) {
        const int team = firstLocalHumanTeam();
        if (team >= 0)
            add(text, "%s %i: %s.", "Team", team + 1, "Mission Success");
        else
            text = "Mission Failed";
        return text;
    }
    switch (gOutcome) {
    case kOutcomeWon: return "Mission Success";
    case kOutcomeLost: return "Mission Failed";
    default: return "Mission Drawn.";
    }
}

/** The input code, or none; also services the network. */
int32_t nextCode() {
    // Typing waits and the summary's key loop both poll through here, so the network keeps being
    // serviced while the player reads.
    RMT_ServiceNetwork();
    return inputPoll();
}

}  // namespace

void ResetSummaryColours() { gSummaryColours = SummaryColours(); }

// Uses the current screen format's shifts and losses, so it has to run once that format is known
// and before DrawGameSummary reads the colours.
void BuildSummaryColours() {
    gSummaryColours.text = summaryPixel(235, 219, 186);
    gSummaryColours.second = summaryPixel(199, 186, 176);
    gSummaryColours.outline = summaryPixel(84, 64, 43);
}

std::string GameOverMessageText(int32_t outcome) {
    std::string text;
    if (outcome == kOutcomeWon) {
        add(text, "%s\n\n", "Congratulations!");
        if (hotSeat())
            add(text, "%s %i: %s.\n\n\n", "Team", firstLocalHumanTeam() + 1, "Mission Success");
        else
            add(text, "%s.\n\n\n", "Mission Success");
    } else if (outcome == kOutcomeLost) {
        add(text, "%s.\n\n", "Mission Failed");
        add(text, "%s\n\n\n", hotSeat() ? "All players have been eliminated!" : "You have just been eliminated!");
    } else {
        // Any outcome other than won or lost is worded as a draw.
        add(text, "%s\n\n", "Mission Drawn.");
    }
    text += "Click OK to view game summary.";
    return text;
}

void ShowGameOverMessage(int32_t outcome) {
    ShowMessage(GameOverMessageText(outcome).c_str(), kMessageKindKeepsOpen, 1, 0, 0);
}

// Runs after the message box and before the briefing menu or the summary window, so that neither
// opens among the remains of the game's panel and menus.
void TearDownGameScreen() {
    gControlPanel.show(false);
    gControlPanel.hide();
    CloseUnitActionMenu(0, 1);
    CloseBuildMenus();
    ClearScreenRegion(0);
    SetCursorShape(kCursorPointer);
}

// Gathers texts without drawing. gVictoryType picks the columns, and each column holds one value
// per entry of teams. It runs again on each redraw, so the counters are read afresh.
SummaryContents GameSummaryContents() {
    SummaryContents s;
    const bool scenario = gSettings.getInt(kSettingGameFileType) == kFileScenario;
    // A scenario is summed up by units whatever its type was. The global itself is overwritten and
    // stays so after the return.
    if (scenario) gVictoryType = kVictoryEnemyUnits;
    uint8_t header[kSaveHeaderSize] = {};
    // If the header cannot be read, a scenario falls back to the objectives title below.
    if (scenario && ReadSaveHeader(gMissionNumber, kFileScenario, header, false)) {
        char description[kSaveDescriptionSize] = {};
        // One byte less than the zeroed buffer is copied, so the text stays terminated even when
        // the description fills its field.
        std::copy_n(header + kHeaderDescription, kSaveDescriptionSize - 1, description);
        s.title = std::string("Stand Alone Missions") + ": " + description;
    } else {
        s.title = std::string("Mission Objectives") + ": " + victoryLabel(gVictoryType);
    }
    // Unused slots are dropped, so a row index is not a slot number: with slots 0, 2 and 3 in use,
    // row 1 is slot 2. Go through teams to get back to the slot.
    for (int team = 0; team < kPlayerTeamCount; ++team)
        if (TeamKindOf(team) != kTeamNone) s.teams.push_back(team);
    const std::vector<int>& t = s.teams;
    switch (gVictoryType) {
    case kVictoryMiningStations:
        s.columns.push_back(column("Mining Stations Built", t, [](int m) { return number(stat(m, kStatMiningStationsBuilt)); }));
        s.columns.push_back(column("Mining Stations Captured", t,
                                   [](int m) { return capturedValue(stat(m, kStatMiningStationsCaptured)); }));
        s.columns.push_back(column("Mining Stations Lost", t, [](int m) { return number(stat(m, kStatMiningStationsLost)); }));
        break;
    case kVictoryEnemyUnits: {
        // A negative captured count lowers the remainder: 12 built, -2 captured and 3 lost leave
        // 7.
        auto buildings = [](int m) {
            return int32_t(stat(m, kStatBuildingsBuilt)) + stat(m, kStatBuildingsCaptured) - stat(m, kStatBuildingsLost);
        };
        auto mobiles = [](int m) {
            return int32_t(stat(m, kStatMobileUnitsBuilt)) + stat(m, kStatMobileUnitsCaptured) - stat(m, kStatMobileUnitsLost);
        };
        s.columns.push_back(column("Buildings Built", t, [](int m) { return number(stat(m, kStatBuildingsBuilt)); }));
        s.columns.push_back(column("Buildings Captured", t, [](int m) { return capturedValue(stat(m, kStatBuildingsCaptured)); }));
        s.columns.push_back(column("Buildings Lost", t, [](int m) { return number(stat(m, kStatBuildingsLost)); }));
        // These three are filled together in one loop but appended separately further down,
        // because the order of push_back is the order on screen.
        SummaryColumn remaining{"Remaining Buildings", {}};
        SummaryColumn remainingMobile{"Remaining Mobile Units", {}};
        SummaryColumn survivors{"Survivors", {}};
        for (int m : t) {
            remaining.values.push_back(number(buildings(m)));
            remainingMobile.values.push_back(number(mobiles(m)));
            survivors.values.push_back(number(buildings(m) + mobiles(m)));
        }
        s.columns.push_back(remaining);
        s.columns.push_back(column("Mobile Units Built", t, [](int m) { return number(stat(m, kStatMobileUnitsBuilt)); }));
        s.columns.push_back(column("Mobile Units Captured", t,
                                   [](int m) { return capturedValue(stat(m, kStatMobileUnitsCaptured)); }));
        s.columns.push_back(column("Mobile Units Lost", t, [](int m) { return number(stat(m, kStatMobileUnitsLost)); }));
        s.columns.push_back(remainingMobile);
        s.columns.push_back(survivors);
        break;
    }
    case kVictoryFlags:
        // Read from the unit census rather than from the event counters that the other cases use.
        s.columns.push_back(column("Flags Captured", t, [](int m) {
            return number(gUnitCensus[m].count[133] + gUnitCensus[m].count[134]);
        }));
        break;
    case kVictoryAnimals: {
        int32_t all = 0;
        // The base for the percentages covers only the listed teams.
        for (int m : t) all += stat(m, kStatAnimalsKilled);
        s.columns.push_back(column("Animals Killed Total", t, [](int m) { return number(stat(m, kStatAnimalsKilled)); }));
        SummaryColumn percent{"Animals Killed Percent", {}};
        for (int m : t) {
            std::string text;
            // Without any kills the share is 0, which avoids dividing by zero. Integer division
            // truncates: three teams with one kill each show 33% apiece, 99 together.
            add(text, "%i%%", all == 0 ? 0 : stat(m, kStatAnimalsKilled) * kPercent / all);
            percent.values.push_back(text);
        }
        s.columns.push_back(percent);
        break;
    }
    case kVictoryCustom: {
        const ObjectiveCounters& c = gObjectives;
        SummaryColumn stay{"Must Stay Alive", {}}, kill{"Must Be Killed", {}}, capture{"Must Be Captured", {}},
            disable{"Must Be Disabled", {}};
        for (int m : t) {
            // The columns do not follow the counters' numbering: "Must Stay Alive" reads
            // objective2 and "Must Be Killed" reads objective1.
            stay.values.push_back(ratio(c.objective2Alive[m], c.objective2Total[m]));
            kill.values.push_back(ratio(c.objective1Alive[m], c.objective1Total[m]));
            capture.values.push_back(ratio(c.objective4Alive[m], c.objective4Total[m]));
            disable.values.push_back(ratio(c.objective8Remaining[m], c.objective8Total[m]));
        }
        s.columns = {stay, kill, capture, disable};
        break;
    }
    default:
        // Other victory types add no columns; the title, the team rows and the result are still
        // drawn.
        break;
    }
    s.result = resultLine();
    if (gConnectionKind == kOnlineService) {
        RatingRecord record;
        RMT_GetPlayerRating(&record);
        // A provisional rating other than 0 takes precedence. On other connections the ranking
        // stays empty and DrawGameSummary leaves out its box.
        add(s.ranking, "%s: %i", "Player Ranking", record.provisional != 0 ? record.provisional : record.rating);
    }
    return s;
}

void TypewriterText(const DrawTarget& target, const char* text, int32_t x, int32_t y, int32_t width, int32_t height,
                    int alignment) {
    if (!text || !target.pixels) return;
    const int32_t lineHeight = gTextHeight() + 1;
    // Also guards the division below; a box lower than one line draws nothing.
    if (lineHeight <= 0 || height < lineHeight) return;
    const std::vector<std::string> lines = SplitTextLines(text, height / lineHeight, width);
    // Centres the block of lines vertically: with a line height of 13, a 40 pixel row takes up to
    // three lines, and two of them start 7 pixels down.
    int32_t top = y + (height - int32_t(lines.size()) * lineHeight) / 2;
    for (const std::string& line : lines) {
        const int32_t lineWidth = gTextWidth(line.c_str());
        int32_t left = x;
        // Alignment 1 is right, 2 is centred and anything else left. A line as wide as the box or
        // wider stays at x.
        if (lineWidth < width) {
            if (alignment == 1) left = x + width - lineWidth;
            if (alignment == 2) left = x + (width - lineWidth) / 2;
        }
        const uint32_t start = GetTicks();
        uint32_t lastSound = start;
        if (gTypingDelayMs != 0) gSoundManager.playEffect(kTypingSound);
        for (size_t i = 1; i <= line.size(); ++i) {
            // Character i is due i delays after the line began, not one delay after the previous
            // character, so slow drawing is caught up instead of adding up. At 20 ms, the fifth is
            // due at 100 ms.
            while (gTypingDelayMs != 0 && TicksSince(start) < uint32_t(i) * uint32_t(gTypingDelayMs)) {
                // Any input code ends the typing and is used up here, so an Enter or Esc pressed
                // now does not also close the summary.
                if (nextCode() != kInputNone) {
                    gTypingDelayMs = 0;
                    break;
                }
                if (TicksSince(lastSound) >= kTypingSoundIntervalMs) {
                    gSoundManager.playEffect(kTypingSound);
                    lastSound = GetTicks();
                }
                // Yields between polls; while the virtual clock is on, this call is also what
                // moves the time forward.
                sysSleep(1);
            }
            // The line so far, drawn again a character longer: the same pixels plus one glyph.
            DrawTextLine(target, line.substr(0, i).c_str(), left, top, width - (left - x), false, textColour(),
                         Pixel(gSummaryColours.outline));
            if (target.window)
                windowDrawRect(target.window, ScreenRect{left, top, x + width, top + lineHeight});
        }
        top += lineHeight;
    }
}

// Each box is darkened just before its text is typed, so the summary builds up piece by piece. The
// caller's font is restored at the end.
void DrawGameSummary(const DrawTarget& target) {
    const SummaryContents s = GameSummaryContents();
    const int saved = fontGetCurrent();
    darkenBox(target, 80, 0, 560, 40);
    fontSet(kTitleFont);
    TypewriterText(target, s.title.c_str(), 80, 12, 480, 28, 2);
    darkenBox(target, 12, 80, 118, 360);
    fontSet(kHeaderFont);
    TypewriterText(target, "Team", 12, 80, 105, kRowHeight, 2);
    for (size_t row = 0; row < s.teams.size(); ++row) {
        const int32_t y = kFirstRowY + int32_t(row) * kRowHeight;
        fontSet(kHeaderFont);
        TypewriterText(target, number(int32_t(row) + 1).c_str(), 12, y, 15, kRowHeight, 0);
        fontSet(kValueFont);
        TypewriterText(target, ReportTeamName(s.teams[row]).c_str(), 27, y, 90, kRowHeight, 0);
    }
    for (size_t k = 0; k < s.columns.size(); ++k) {
        const int32_t x = kColumnX + int32_t(k) * kColumnStep;
        darkenBox(target, x, kColumnsTop, x + kColumnWidth, kColumnsTop + kColumnsHeight);
        fontSet(kHeaderFont);
        TypewriterText(target, s.columns[k].header.c_str(), x, kColumnsTop, kColumnHeaderWidth, kRowHeight, 2);
        fontSet(kValueFont);
        for (size_t row = 0; row < s.columns[k].values.size(); ++row)
            TypewriterText(target, s.columns[k].values[row].c_str(), x, kFirstRowY + int32_t(row) * kRowHeight,
                           kColumnHeaderWidth, kRowHeight, 2);
    }
    darkenBox(target, 160, 320, 480, 360);
    fontSet(kTitleFont);
    TypewriterText(target, s.result.c_str(), 160, 380, 320, kRowHeight, 2);
    if (!s.ranking.empty()) {
        darkenBox(target, 160, 419, 480, 434);
        fontSet(kValueFont);
        TypewriterText(target, s.ranking.c_str(), 160, 419, 320, 15, 2);
    }
    // Drawn after the texts, centred, with its bottom edge at 475: an overlay 100 high starts at
    // 375. Without the resource this step is skipped.
    if (const ImageResource* overlay = GetImageResource(kSummaryOverlay))
        DrawImageResourceAt(kSummaryOverlay, (kScreenWidth - overlay->width) / 2, kOverlayBottom - overlay->height, true,
                            &target);
    fontSet(saved);
}

void ShowGameOver(int32_t outcome) {
    gGameEnded = 1;
    // Taken before the message box can hold things up; the briefing menu and the rated game check
    // both use this value.
    const int32_t seconds = gGameClock.elapsedSeconds();
    gGameTimer.start(false);
    gSoundManager.stopAll();
    CloseUnitActionMenu(0, 1);
    CloseBuildMenus();
    if (outcome == kOutcomeWon) {
        gSoundManager.playVoice(kWonVoice, kWonVoice, 0);
        gSoundManager.playMusic(kWonMusic, false);
    } else {
        gSoundManager.playMusic(kLostMusic, false);
    }
    // When the game is already being left, the message is skipped but everything after it still
    // runs.
    if (gGameState != kGameStateLeaving) ShowGameOverMessage(outcome);
    TearDownGameScreen();
    if (gSettings.getInt(kSettingGameFileType) == kFileCampaign) {
        // A draw counts as not won here. This path returns early, so a campaign gets neither the
        // summary window nor the network reports.
        RunBriefingMenu(gMissionNumber, seconds, outcome == kOutcomeWon ? kMissionWon : kMissionNotWon);
        ResetCampaignObjectives();
        ClearScreenRegion(0);
        gGameState = kGameStateLeaving;
        return;
    }
    BuildSummaryColours();
    if (gConnectionKind != 0) {
        // The result is reported between announcing the session and ending the ranked game; a game
        // below the minimum time skips only the report.
        RMT_AnnounceSession(0);
        // A rated game counts once it lasted five minutes, however many hours it ran.
        if (seconds >= kRatedGameMinimumSeconds) {
            if (outcome == kOutcomeWon)
                RMT_ReportWin();
            else if (outcome == kOutcomeLost)
                RMT_ReportLoss();
            else
                RMT_ReportDraw();
        }
        RMT_EndRankedGame();
    }
    // Set again for each summary, because a key press during an earlier one may have left it at 0.
    gTypingDelayMs = kTypingDelayMs;
    {
        // The block's scope destroys the button and the window before the screen is cleared below.
        Window window(kSummaryPicture);
        window.open(false);
        DrawTarget target;
        window.getDrawTarget(&target);
        const int saved = fontGetCurrent();
        // Blocks until the last text is typed, so the OK button is only created afterwards.
        DrawGameSummary(target);
        fontSet(kTitleFont);
        Button ok(kOkButtonUp, kOkButtonDown, kOkButtonX, kOkButtonY);
        // The button carries the Esc code, so the loop below needs no separate case for it.
        ok.setCodes(kPressCodeBase + kKeyEsc, kKeyEsc);
        ok.drawCaption("OK", kButtonMargin, kButtonMargin, gCaptionBlue, gCaptionGold, gCaptionGrey, gCaptionGrey);
        ok.create(window.libraryWindow());
        fontSet(saved);
        windowDraw(window.libraryWindow());
        gSelectedUnit.release();
        for (;;) {
            const int32_t code = nextCode();
            if (code == kKeyEnter || code == kKeyEsc) break;
            if (code == kKeySpace) {
                // The picture must be restored first, since drawing the summary over itself would
                // darken its boxes a second time.
                DrawImageResourceAt(kSummaryPicture, 0, 0, false, &target);
                DrawGameSummary(target);
                windowDraw(window.libraryWindow());
            } else if (code == kInputNone) {
                // Sleeps only when no input is waiting, so queued codes are worked off without
                // delay.
                sysSleep(kIdleWaitMs);
            }
        }
    }
    ClearScreenRegion(0);
    gGameState = kGameStateLeaving;
}
