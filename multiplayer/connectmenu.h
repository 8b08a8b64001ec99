/** @file connectmenu.h The serial and modem connect menus: before a serial-cable or modem game
 *  is set up, the player picks the comm port and baud rate (serial), or the modem and, when
 *  calling, a number from the phone book; the menu stores the choices in the MODEM section of
 *  the settings and links the two machines, waiting with the line's status words while a
 *  modem call comes up. Main thread. */
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/strings.h"

class Button;
class TextEntryField;
struct DrawTarget;

/** One phone-book entry (settings rows modem_phone_nameN and modem_phone_numberN). */
struct PhoneBookEntry {
    iString name;
    iString number;
};

constexpr int kConnectButtonCount = 11;
constexpr int kPhoneBookEntries = 10;
constexpr int kConnectTextSize = 30;
constexpr int kConnectRows = 10;
/** A list row's code is this plus its row. */
constexpr int32_t kConnectRowCodeBase = 2000;
constexpr int32_t kConnectCodeBase = 1000;

enum ConnectButton : int {
    kConnectPhoneBook = 0,
    kConnectModemButton = 1,
    kConnectName = 2,
    kConnectNumber = 3,
    kConnectPort = 4,
    kConnectBaud = 5,
    kConnectCancel = 6,
    kConnectDial = 7,
    kConnectJoin = 8,
    kConnectAnswer = 9,
    kConnectHost = 10,
};

struct ConnectMenuButtonRow {
    int16_t x, y;             ///< place of a picture button, or left and top of a rectangle
    int16_t right, bottom;    ///< a rectangle button's other corner (0: a picture button)
    int32_t picture;          ///< up picture (down is the next id), or -1
    const char* caption;
    int32_t key;              ///< hot key (a capital letter), 0 none
    int32_t sound;
};
extern const ConnectMenuButtonRow ConnectMenuButtons[kConnectButtonCount];

/** A connect menu in progress (one per RunConnectMenu call). */
struct ConnectMenuState {
    const DrawTarget* target = nullptr;
    bool done = false;
    bool cancelled = false;
    int32_t currentCode = 0;
    uint8_t openKind = 0xFF;  ///< the setting button whose list and field are open (0xFF none)
    uint8_t mode = 1;         ///< 1 Serial, 2 Modem
    std::unique_ptr<TextEntryField> valueField;
    std::array<std::unique_ptr<Button>, kConnectButtonCount> buttons;
    char editBuffer[kConnectTextSize] = {};
    char baudText[kConnectTextSize] = {};
    char portName[kConnectTextSize] = {};
    char initText[kConnectTextSize] = {};
    char modemName[kConnectTextSize] = {};
    char opponentName[kConnectTextSize] = {};
    std::array<PhoneBookEntry, kPhoneBookEntries> phoneBook;
    int32_t host = 0;
    int32_t waiting = 0;
    char phoneNumber[kConnectTextSize] = {};
    std::array<std::unique_ptr<Button>, kConnectRows> rowButtons;
    std::array<std::string, kConnectRows> rowTexts;
    int16_t rowCount = 0;
    bool pressHandled = false;
    ~ConnectMenuState();
};

/** The connect menu for connect mode 1 (serial) or 2 (modem), on the hosting (answering) side
 *  or the calling side: true once the link is up (modem) or the serial connection was made,
 *  false when the player left it. */
bool RunConnectMenu(int32_t mode, int32_t host);

/** Whether button index is shown in this menu (mode, side). */
bool ConnectButtonShown(int32_t mode, int32_t host, int index);
/** The rows of the phone-book list: entries from the first while they have a number,
 *  "name === number" ("No Name === number" without a name), cut to 29 characters. */
std::vector<std::string> BuildPhoneBookList(const std::array<PhoneBookEntry, kPhoneBookEntries>& book);
/** The dialled name and number become entry 1; the entry of the same name or number is taken
 *  out (or the last one drops when there is none) and the others move down; the book is
 *  written to the settings, every row, empty ones too. */
void SavePhoneBook(std::array<PhoneBookEntry, kPhoneBookEntries>& book, const char* name, const char* number);
/** The phone book as the settings hold it. */
void ReadPhoneBook(std::array<PhoneBookEntry, kPhoneBookEntries>& book);
/** The six baud rates the menu offers, fastest first. */
extern const char* const kConnectBaudRates[6];
