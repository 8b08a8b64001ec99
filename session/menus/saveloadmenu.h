/** @file saveloadmenu.h The one screen for choosing a saved game: ten numbered slots a page,
 *  ten pages (slots 1-100), each slot with its file name, game type and description from the
 *  file's header; the main menu opens it to load, the game screen's Files menu with saving
 *  allowed. Saving writes the running game into the chosen slot with the typed description
 *  and keeps the menu open; loading returns the slot to the caller, which loads it. In text
 *  mode the slots are the scenario texts "scnrio<n>.txt". Main thread. */
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ui/imagebuffer.h"
#include "ui/textentry.h"

struct MenuRecord;
class Button;

constexpr int kSaveSlotRows = 10;
constexpr int kSaveSlotCount = 100;
constexpr int32_t kSaveLoadPicture = 3423;
/** The message of a load refused during a network game. */
constexpr const char* kNetworkLoadRefusedText = "Unable to load a saved game while remote play in progress.";

/** The slot of the page's first row: 1, 11, ... 91; kept between openings. */
extern int16_t gSaveMenuFirstSlot;

/** One slot row of the page. */
struct SaveSlotRow {
    char description[30] = {};
    uint8_t exists = 0;
    uint8_t fileType = 0;
    std::string fileName;
    int16_t x = 0, y = 0, w = 0, h = 0;
    /** The row's pictures with its texts: the up picture shows the file name, the down
     *  picture the description. */
    ImageBuffer up, down;
    /** The row's button (the menu record owns it). */
    Button* button = nullptr;
    /** The description's field, drawn on the down picture. */
    std::unique_ptr<TextEntryField> field;
};

/** The game file type the menu browses: the setting game_file_type, but training, campaign
 *  and scenario games browse custom games, and a multiplayer scenario browses multiplayer
 *  games in a network game, hot-seat games in a hot-seat game, else custom games. */
int BrowsedGameFileType();
/** The type's name in a slot ("Custom", "", "Campaign", ...), "" out of range. */
const char* SaveSlotTypeName(int type);
/** The file name of a slot: "save<slot>.<extension of type>", or "scnrio<slot>.txt". */
std::string SaveSlotFileName(int slot, int type, bool textMode);
/** The "description" of the text object in a scenario text, at most 29 characters; false
 *  when the file cannot be read. A text it cannot make out gives an empty description. */
bool ReadScenarioDescription(const char* fileName, char (&description)[30]);

/** Draws the menu: with withPicture the background picture, the title; each row read from
 *  its file, its pictures, button and field; the other buttons (Quit and Save only when
 *  saving is allowed); the window copied to the screen. */
void DrawSaveLoadMenu(SaveSlotRow* rows, int count, MenuRecord& buttons, bool saveAllowed, bool textMode, int type,
                      int firstSlot, bool withPicture);

/** Runs the save/load menu. Returns the slot chosen for loading (1-100), or 0 when nothing
 *  is to be loaded (Cancel or Return, Esc, Quit, a save, the set-up room closing). */
int RunSaveLoadMenu(bool saveAllowed, bool textMode);
/** Tests: when set, RunSaveLoadMenu calls it in place of the save and load menu. */
extern int (*gSaveLoadMenuHook)(bool saveAllowed, bool textMode);
