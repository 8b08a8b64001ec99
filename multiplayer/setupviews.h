/** @file setupviews.h What the set-up menus show in their area at the top right: the Join
 *  Game Menu's list of games (THostScrollList), the same games as dots of host rating
 *  against reliability (the Graph view), the summary of a game's settings (the Options view,
 *  and always the Host Game Menu's); and the chooser of saved games and scenarios with its
 *  description panel, which the host's Scenarios and the hot-seat page's Hot Seat Scenarios
 *  open. A click in the list or on a dot joins the game it shows: both map through the same
 *  list of listed games. Main thread. */
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/drawtarget.h"
#include "ui/imagebuffer.h"
#include "ui/scrolllist.h"

class NetSetupMenu;
class Button;

/** A session flag: the game is not listed. */
constexpr uint32_t kSessionUnlisted = 0x2000;
/** The game-list area. */
constexpr int32_t kSetupAreaX = 413, kSetupAreaY = 18, kSetupAreaRight = 625, kSetupAreaBottom = 168;

/** The indexes in the session list of the games that are listed (no 0x2000 flag). */
std::vector<int> ListedGames();

/** Joins the game (its index in the session list) as a click on its row or dot does: on
 *  success the Options view; a refused join opens the password field. */
void JoinSetupGame(NetSetupMenu& m, int game);

/** The Join Game Menu's list of games. */
class THostScrollList : public TScrollDisplay {
public:
    void configure(const DrawTarget& target, NetSetupMenu& menu);
    void setVisible(bool on) override;
    void drawBackground() override;
    void fillRows() override;
    void clickRow(int32_t x, int32_t y) override;
    /** The listed game a row of the list shows (the scroll position counted), -1 none. */
    int gameOfRow(int row) const;

    NetSetupMenu* menu = nullptr;
};

/** A dot of the Graph view: its rectangle relative to the plot's origin and the game (its
 *  index in the session list). */
struct GraphDot {
    int32_t x, y, w, h;
    int32_t game;
};

/** The host's rating (0 to 3000) and reliability (0.0 to 1.0) as a game's description
 *  holds them, clamped; a reliability that is not a number counts as 0. */
int32_t DescribedRating(const uint8_t* block, int32_t length);
double DescribedReliability(const uint8_t* block, int32_t length);

/** The Graph view of the session list. */
void DrawRatingGraph(NetSetupMenu& m);
/** Renders the horizontal text in its colour and the text turned by 90 degrees (reading
 *  upwards) in the second colour, font 2, each into its own picture. */
void MakeAxisLabels(ImageBuffer& label, const char* text, Pixel colour, ImageBuffer& rotated, const char* rotatedText,
                    Pixel rotatedColour);
/** A mouse release inside the plot joins the game of the first dot under it. */
void SetupGraphClicked(NetSetupMenu& m);
/** The plot's rectangle (after the labels took their room). */
struct PlotRect {
    int32_t x, y, w, h;
};
PlotRect RatingPlotRect();

/** The summary of the menu's settings block in the game-list area. */
void DrawSetupSummary(NetSetupMenu& m);
void DrawSetupSummaryLine(NetSetupMenu& m, int line, const char* text, int lineHeight, bool centred);
/** The summary's lines for a settings block (the fuzz target and the tests read them):
 *  loadDescription is shown for a continued game. */
std::vector<std::string> SetupSummaryLines(const uint8_t* block, const std::string& loadDescription);

// The chooser of saved games and scenarios.
constexpr int kChooserRows = 10;
constexpr int kChooserButtons = 16;
constexpr int kChooserPrevious = 10, kChooserNext = 11, kChooserUp = 12, kChooserDown = 13, kChooserCancelButton = 14,
              kChooserStartButton = 15;
/** The chooser's background picture. */
constexpr int32_t kChooserPicture = 3427;

struct ChooserButtonRow {
    int16_t left, top, right, bottom;  ///< right -1: a picture row
    int32_t picture;                   ///< -1: an invisible rectangle
    const char* caption;
    int32_t key;
    int32_t sound;
};
extern const ChooserButtonRow gChooserButtonRows[kChooserButtons];

struct SavedGameChooser {
    DrawTarget* target = nullptr;
    uint8_t start = 0, cancel = 0;
    int32_t lastCode = 0;
    uint8_t first = 1;  ///< file number of the page's first row
    uint8_t chosen = 0;  ///< a file is chosen
    uint8_t chosenNumber = 0;
    int32_t fileType = 0;
    bool descriptionFiles = false;  ///< descriptions from "descr<n>.<extension>"
    std::vector<std::string> lines;
    int32_t firstLine = 0;
    int32_t visibleLines = 1;
    std::array<std::string, kChooserRows> descriptions;
    std::array<std::unique_ptr<Button>, kChooserButtons> buttons;
    std::vector<Pixel> underRows, underDescription;
};

void FillChooserPage(SavedGameChooser& c);
void ChooserPageClicked(SavedGameChooser& c, int button);
void ScrollChooserDescription(SavedGameChooser& c, int button);
void ChooserEntryClicked(SavedGameChooser& c, int row);
void LoadChooserDescription(SavedGameChooser& c);
void DrawChooserDescription(SavedGameChooser& c);
void ChooserCancel(SavedGameChooser& c);
void ChooserStart(SavedGameChooser& c);
/** Sets up the chooser's screen on the file type (buttons, first page). */
void OpenChooser(SavedGameChooser& c, int32_t fileType, bool descriptionFiles);
/** Handles one input code as the chooser's loop does. */
void ChooserHandleCode(SavedGameChooser& c, int32_t code);
/** Runs the chooser: the chosen file number, 0 when cancelled. */
int RunSavedGameChooser(int32_t fileType, bool descriptionFiles);
/** The chooser RunSavedGameChooser shows, null when none. */
extern SavedGameChooser* gSavedGameChooser;
