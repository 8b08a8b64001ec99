// The purchase menu and the free starting units of a new game's teams.
#include "ui/cargomenu.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/window.h"
#include "core/clans.h"
#include "core/settings.h"
#include "platform/systime.h"
#include "ui/cursors.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/modalloop.h"
#include "ui/sessionlinks.h"
#include "ui/textdraw.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/teams.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"

namespace {

/** Milliseconds the loop waits when no input came. */
constexpr uint32_t kIdleWaitMs = 5;

// Font numbers handed to fontSet. The font is shared state, so each drawing step here sets its own
// font before it measures or draws text.
constexpr int kTitleFont = 1;
constexpr int kTextFont = 5;
constexpr int32_t kSoundAccepted = 3240;
constexpr int32_t kSoundRefused = 3238;
constexpr int32_t kSoundToggle = 3265;
// Done and Cancel send these codes when pressed and their menu codes when released. Both values
// lie above kLastPlainKey, so handleKey only plays a sound for them.
constexpr int32_t kPressDone = 0x73E8;
constexpr int32_t kPressCancel = 0x73EA;
// Codes are split at this border: 1 to 0x6FFF are acted on and rearm the press sound, while 0x7000
// and above are press codes.
constexpr int32_t kLastPlainKey = 0x6FFF;
constexpr int32_t kFirstPressCode = 0x7000;
constexpr uint32_t kToggleFlags = 1;
constexpr int32_t kButtonMarginX = 0, kButtonMarginY = 0;
/** The clan whose teams buy from the alien list. */
constexpr int kAlienClan = 9;
// The order of both tables is the order in which the types reach the Available list, because the
// constructor appends them one by one.
constexpr int32_t kAlienPurchasable[] = {86, 87, 89, 85, 90, 91, 92, 93, 94, 88};
constexpr int32_t kPurchasable[] = {36, 45, 46, 37, 44, 38, 39, 40, 41, 43, 47, 42};
/** The picture area and the panels of the menu window. */
constexpr Rect kPictureArea{9, 19, 309, 240};
constexpr Rect kDescriptionBox{16, 17, 16 + 280, 17 + 224};
constexpr int16_t kValuesX = 14, kValuesY = 295, kValuesWidth = 280, kValuesHeight = 166;
constexpr int16_t kCreditX = 317, kCreditY = 450, kCreditWidth = 126, kCreditHeight = 13;
constexpr Rect kPurchasedList{333, 65, 447, 342};
constexpr Rect kAvailableList{476, 65, 619, 388};

// Credit is kept in 16 bits, so sums are made in 32 bits and limited here instead of wrapping:
// 40000 becomes 32767.
int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

/** A target over the rectangle of a window's own target. */
DrawTarget subTarget(const DrawTarget& window, const Rect& r) {
    // The pitch stays the window's, since the rows still lie in the window's memory; only the
    // start moves. With a pitch of 640, a rectangle at (333, 65) starts 65 * 640 + 333 = 41933
    // pixels in. The edges stay in window coordinates and nothing is clipped.
    DrawTarget t = window;
    t.left = r.left;
    t.top = r.top;
    t.right = r.right;
    t.bottom = r.bottom;
    t.pixels = window.pixels ? window.pixels + ptrdiff_t(r.top) * window.pitch + r.left : nullptr;
    return t;
}

std::unique_ptr<Button> makeButton(int32_t up, int32_t down, int32_t x, int32_t y) {
    return std::make_unique<Button>(up, down, int16_t(x), int16_t(y));
}

// Writes the caption into the pictures the button holds at this moment. A disabled picture loaded
// afterwards would carry no caption, so load it first.
void captionButton(Button& button, const char* caption) {
    fontSet(kTitleFont);
    button.drawCaption(caption, kButtonMarginX, kButtonMarginY, gCaptionBlue, gCaptionGold, gCaptionGrey,
                       gCaptionGrey);
}

bool listHolds(const SmartArray& list, int32_t type) {
    for (int i = 0; i < list.count(); ++i)
        if (list.at<int32_t>(i) == type) return true;
    return false;
}

}  // namespace

// ---- CreditBar ----

CreditBar::CreditBar(const DrawTarget& target, int32_t pictureId, int16_t x, int16_t y, int16_t w, int16_t h)
    : fTarget(target), fBackground(x, y, w, h), fX(x), fY(y), fWidth(w), fHeight(h) {
    fBar.loadResource(pictureId, 0, 0);
    // The pixels under the bar are taken before anything is drawn there; setValue puts them back
    // at each change.
    fBackground.grab(fTarget);
}

// The ends may come in either order, so fRange is never negative. Equal ends give 0, which
// setValue tests before dividing.
void CreditBar::setRange(int32_t minimum, int32_t maximum) {
    fMinimum = std::min(minimum, maximum);
    fMaximum = std::max(minimum, maximum);
    fRange = fMaximum - fMinimum;
}

// Restores the background, then draws the filled part and the number over it, so a shorter bar
// leaves no rest of a longer one. Values outside the range are clamped to its ends.
void CreditBar::setValue(int32_t value) {
    const int32_t v = std::clamp(value, fMinimum, fMaximum);
    fShown = v - fMinimum;
    // The product is made in 64 bits so that a large range cannot overflow. The division
    // truncates: 75 of 300 gives 25 percent, but 2 of 300 gives 0 and no bar is drawn.
    const int32_t percent = fRange > 0 ? int32_t(int64_t(fShown) * 100 / fRange) : 0;
    const int32_t barWidth = fBar.width();
    fFilled = std::min<int32_t>(barWidth * percent / 100, fWidth);
    fBackground.draw(fTarget);
    if (fFilled > 0 && fBar.pixels()) {
        // The right-hand end of the bar picture is shown, at the left edge of the field. With a
        // picture 120 wide and 25 percent, 30 columns are copied, starting at source column 90.
        const int32_t sourceX = barWidth - fFilled;
        const int32_t rows = std::min<int32_t>(fBar.height(), fHeight);
        CopyBlockToTarget(fTarget, fX, fY, fBar.pixels() + sourceX, fFilled, rows, barWidth);
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(fShown));
    fontSet(kTextFont);
    // Edge and body colour travel in one value, the edge in the low 16 bits and the body above it.
    DrawOutlinedText(fTarget, number, fX, fY, fWidth, fHeight, true, true,
                     fColors.edge | (uint32_t(fColors.body) << 16), fColors.shadow);
}

// ---- AbstractUpgradeMenu ----

AbstractUpgradeMenu::AbstractUpgradeMenu(int team, int32_t background)
    : Window(background), fTeam(int16_t(team)), fValuesBackground(kValuesX, kValuesY, kValuesWidth, kValuesHeight) {
    // The order matters from here: the window is opened first, then its draw target is fetched,
    // and the picture area is cut out of that target. The values background has only its size so
    // far; the derived menu grabs its pixels once its panel is ready.
    setFlags(0);
    fClan = team >= 0 && team < kTeamSlotCount ? gTeams[team].clan : 0;
    SetCursorShape(1);
    open(true);
    getDrawTarget(&fTarget);
    fPictureArea = subTarget(fTarget, kPictureArea);
    DisableUnitPanelButton();
}

AbstractUpgradeMenu::~AbstractUpgradeMenu() = default;

// Consumes selection notices and leaves other events to the caller. The type id test is what makes
// the cast below valid.
bool AbstractUpgradeMenu::handleEvent(const Event& event) {
    if (event.typeId() != EventTypeId<EventUnitSelect>()) return false;
    const auto& notice = static_cast<const EventUnitSelect&>(event);
    onUnitTypeSelected(notice.selector, notice.repeat);
    return true;
}

// Shows a type's portrait, or black when the type is unknown or its picture cannot be drawn, and
// then its values. Because drawUnit is virtual, a derived menu refreshes its own panels in the
// same call.
void AbstractUpgradeMenu::selectType(int32_t type) {
    fShownType = type;
    const bool known = type >= 0 && type < kUnitTypeCount;
    const bool drawn = known && fPictureArea.pixels &&
                       DrawImageResource(gUnitTypes[type].portraitId, &fPictureArea, fTarget.pitch, false, 0, 0);
    if (!drawn) {
        const Pixel black = 0;
        // The picture area counts its right and bottom edges as inside, hence the + 1: 309 - 9 + 1
        // = 301 columns and 240 - 19 + 1 = 222 rows.
        std::vector<Pixel> area(size_t(kPictureArea.right - kPictureArea.left + 1) *
                                    size_t(kPictureArea.bottom - kPictureArea.top + 1),
                                black);
        CopyBlockToTarget(fTarget, kPictureArea.left, kPictureArea.top, area.data(),
                          kPictureArea.right - kPictureArea.left + 1, kPictureArea.bottom - kPictureArea.top + 1,
                          kPictureArea.right - kPictureArea.left + 1);
    } else if (gShowDescription) {
        const int32_t w = kPictureArea.right - kPictureArea.left + 1;
        const int32_t h = kPictureArea.bottom - kPictureArea.top + 1;
        std::vector<Pixel> area(size_t(w) * size_t(h));
        CopyBlockFromTarget(fTarget, kPictureArea.left, kPictureArea.top, area.data(), w, h, w);
        // Halves the brightness of the portrait so the description stays readable on it. The mask
        // removes the bits that the shift pushes from one colour channel into the next.
        for (Pixel& p : area) p = Pixel((p >> 1) & gHalfBrightMask);
        CopyBlockToTarget(fTarget, kPictureArea.left, kPictureArea.top, area.data(), w, h, w);
        fontSet(kTextFont);
        DrawTextInRect(fTarget, LabelledRect{kDescriptionBox.left, kDescriptionBox.top, kDescriptionBox.right,
                                             kDescriptionBox.bottom, gUnitTypes[type].description},
                       gColorText, false, false);
    }
    drawUnit(type);
}

// The first choice of a type shows it; a repeated choice of the type already shown confirms it.
// Notices from other selectors are ignored here.
void AbstractUpgradeMenu::onUnitTypeSelected(UnitTypeSelector* selector, uint8_t repeat) {
    if (selector != fMainSelector || !selector) return;
    if (repeat && selector->selectedType() == fShownType)
        confirmType();
    else
        selectType(selector->selectedType());
}

// The saved background goes down first, otherwise the previous type's values would show through.
// An unknown type or team thus leaves an empty panel.
void AbstractUpgradeMenu::drawUnit(int32_t type) {
    fValuesBackground.draw(fTarget);
    if (type >= 0 && type < kUnitTypeCount && fTeam >= 0 && fTeam < kTeamSlotCount)
        DrawUnitTypeStatsAt(fTarget, kValuesX, kValuesY, kValuesWidth, type, fTeam, GetUnitValues(gTeams[fTeam], type));
    // Drawing so far went into the window's buffer; this brings it to the screen.
    if (fLibraryWindow > 0) windowDraw(fLibraryWindow);
}

// The named codes are tested before the ranges, since a menu code below kFirstPressCode would
// otherwise go to the selector. The code always counts as used.
bool AbstractUpgradeMenu::handleKey(int32_t code) {
    if (code >= 1 && code <= kLastPlainKey) fSoundGuard = 0;
    if (code == kKeyEsc || code == kCodeMenuCancel) {
        fCancelled = 1;
        fClose = 1;
    } else if (code == kCodeMenuDone) {
        commit();
        fClose = 1;
    } else if (code == kCodePurchaseDescriptionOn || code == kCodePurchaseDescriptionOff) {
        if (fDescription) fDescription->playSound();
        // The switch is a global shared with the build menus, so the choice outlives this menu.
        // The shown type is selected again to redraw its picture with or without the text.
        gShowDescription = code == kCodePurchaseDescriptionOn ? 1 : 0;
        selectType(fShownType);
    } else if (code < kFirstPressCode) {
        if (fMainSelector) fMainSelector->handleKey(code);
    } else if (!fSoundGuard) {
        if (code == kPressDone && fDone)
            fDone->playSound();
        else if (code == kPressCancel && fCancel)
            fCancel->playSound();
        else if (fMainSelector)
            fMainSelector->handleKey(code);
        fSoundGuard = 1;
    }
    return true;
}

// Draws the first selection, then feeds input codes to handleKey until fClose is set. The result
// is true unless the menu was cancelled.
bool AbstractUpgradeMenu::run() {
    if (fMainSelector) {
        fMainSelector->drawRows();
        selectType(fMainSelector->selectedType());
    }
    // The purchase menu comes before the game's first turn: no turn time runs out in it.
    const bool purchase = background() == kPurchaseMenuPicture;
    const ModalStyle style{purchase ? 0 : kTimeoutEsc, KeepAlive::kTimersTick, false, !purchase};
    RunModalLoop(style, [this](int32_t code, ModalLoop&) {
        if (code > 0) handleKey(code);
        if (code == kInputNone) sysSleep(kIdleWaitMs);  // wait for input on the clock, not spinning
        // When the game is being left, the menu closes by itself and reports a cancel, so the
        // caller does not go on as if Done had been chosen.
        if (gGameState == kGameStateLeaving) {
            fCancelled = 1;
            fClose = 1;
        }
        return !fClose;
    });
    ClearMouseEvents();
    return !fCancelled;
}

// ---- CargoMenu ----

CargoMenu::CargoMenu(int team) : AbstractUpgradeMenu(team, kPurchaseMenuPicture) {
    // 1. Budget: the clan's gold and the start gold, clamped to 16 bits when stored.
    fBudget = clamp16(gClanAttributes.gold(fClan) + gSettings.getInt(kSettingStartGold));
    // The team starts with nothing spent, however often the menu is opened.
    if (fTeam >= 0 && fTeam < kTeamSlotCount) gTeams[fTeam].gold_spent = 0;
    // 2. The purchased list is the team's start cargo.
    StartLocation* start = fTeam >= 0 && fTeam < kPlayerTeamCount ? &gStartLocations[fTeam] : nullptr;
    if (start) {
        // A team without a list yet gets an empty one first, so that the purchases have somewhere
        // to go.
        if (!start->cargo.data()) start->cargo = SmartArray(kListGrowStep, kEntrySize);
        fPurchased = start->cargo;
        // An empty cargo means a first visit: the starting units are put in and the whole budget
        // is available.
        if (fPurchased.count() == 0) {
            fFixedCount = int16_t(InitPurchaseList(fTeam));
            fCredit = fBudget;
        } else {
            // On a later visit the cargo is already filled. The number of fixed units is worked
            // out again on a scratch list, so the real cargo gains no second set, and the credit
            // is the one commit stored.
            SmartArray scratch(kListGrowStep, kEntrySize);
            fFixedCount = int16_t(2 + AddStartingPurchases(fTeam, scratch));
            fCredit = start->gold;
        }
    }
    // 3. The values panel, the credit bar and their backgrounds.
    fCreditBackground = ImageBuffer(kCreditX, kCreditY, kCreditWidth, kCreditHeight);
    // Taken before the credit bar first draws, so that drawUnit can wipe the old bar and number.
    fCreditBackground.grab(fTarget);
    fCreditBar = std::make_unique<CreditBar>(fTarget, kCreditBarPicture, kCreditX, kCreditY, kCreditWidth,
                                             kCreditHeight);
    fCreditBar->setColors(gCaptionGold);
    // 4. Buttons.
    fDone = makeButton(1050, 1051, 550, 450);
    fCancel = makeButton(1048, 1049, 457, 450);
    fMainUp = makeButton(1062, 1063, 471, 408);
    fMainDown = makeButton(1064, 1065, 492, 408);
    fPurchasedUp = makeButton(1066, 1067, 327, 362);
    fPurchasedDown = makeButton(1068, 1069, 348, 362);
    // The disabled picture is the up picture again, so a disabled arrow looks like one at rest.
    fMainUp->loadDisabledImage(1062);
    fMainDown->loadDisabledImage(1064);
    fPurchasedUp->loadDisabledImage(1066);
    fPurchasedDown->loadDisabledImage(1068);
    fDescription = makeButton(1052, 1053, 168, 254);
    fDelete = makeButton(1056, 1057, 398, 360);
    // Delete and Buy load a separate disabled copy of the up picture because it receives the grey
    // caption; without it the disabled button would fall back to the blue one.
    fDelete->loadDisabledImage(1056);
    fDelete->setCodes(kPressCodeBase + kCodePurchaseDelete, kCodePurchaseDelete);
    fBuy = makeButton(1054, 1055, 568, 404);
    fBuy->loadDisabledImage(1054);
    fBuy->setCodes(kPressCodeBase + kCodeBuy, kCodeBuy);
    captionButton(*fDelete, "Delete");
    captionButton(*fBuy, "Buy");
    fDelete->create(fLibraryWindow);
    fBuy->create(fLibraryWindow);
    // 6. The types for sale, each only when it may be built in this game.
    const bool alien = fClan == kAlienClan;
    const int32_t* types = alien ? kAlienPurchasable : kPurchasable;
    const size_t typeCount = alien ? std::size(kAlienPurchasable) : std::size(kPurchasable);
    for (size_t i = 0; i < typeCount; ++i)
        if (IsUnitTypeBuildable(types[i])) fPurchasable.append(&types[i]);
    // 7. Texts.
    showList();
    // 8. The purchased list, Done, Cancel and the description switch.
    fPurchasedSelector = std::make_unique<CargoSelector>(this, this, subTarget(fTarget, kPurchasedList), fPurchased,
                                                         fTeam, fPurchasedUp.get(), fPurchasedDown.get());
    captionButton(*fDone, "Done");
    captionButton(*fCancel, "Cancel");
    fDone->setCodes(kPressDone, kCodeMenuDone);
    fCancel->setCodes(kPressCancel, kCodeMenuCancel);
    // For this toggle the press code means description on and the release code means off.
    fDescription->setCodes(kCodePurchaseDescriptionOn, kCodePurchaseDescriptionOff);
    fDescription->setFlags(kToggleFlags);
    // These buttons have no handler, so Button::onPress never runs for them. The sounds set here
    // are played by handleKey through playSound.
    fDone->setSound(kSoundAccepted);
    fCancel->setSound(kSoundRefused);
    fDescription->setSound(kSoundToggle);
    fDone->create(fLibraryWindow);
    fCancel->create(fLibraryWindow);
    fDescription->create(fLibraryWindow);
    // drawUnit restores the panel from this copy, so it must be grabbed before any unit's values
    // are drawn.
    fValuesBackground.grab(fTarget);
    // 9. The available list: the main selector and the key focus.
    fAvailable = std::make_unique<PurchaseTypeSelector>(this, subTarget(fTarget, kAvailableList),
                                                        SmartArray(kListGrowStep, kEntrySize), fTeam, fMainUp.get(),
                                                        fMainDown.get());
    // Both are plain pointers to the selector that fAvailable owns. fMainSelector stays on it,
    // while fKeyFocus moves to whichever list was used last.
    fMainSelector = fAvailable.get();
    fKeyFocus = fAvailable.get();
    fDescription->setPressed(gShowDescription != 0);
    fAvailable->setList(fPurchasable);
    fPurchasedSelector->drawRows();
    // 10. The fixed starting units cannot be deleted.
    fDelete->setEnabled(fFixedCount < 1, true);
    const int32_t shown = fPurchasedSelector->selectedType();
    selectType(shown);
    drawUnit(shown);
}

CargoMenu::~CargoMenu() {
    // The selectors go before the buttons they use.
    fPurchasedSelector.reset();
    // The raw pointers are cleared along with the selector they pointed to, so the base class is
    // not left with a dangling fMainSelector.
    fAvailable.reset();
    fMainSelector = nullptr;
    fKeyFocus = nullptr;
}

// Price of the whole build: cost per turn times turns, so 4 per turn over 6 turns is 24. A type
// without values, or a team out of range, costs 0.
int32_t CargoMenu::costOf(int32_t type) const {
    if (fTeam < 0 || fTeam >= kTeamSlotCount) return 0;
    const UnitValues* values = GetUnitValues(gTeams[fTeam], type);
    return values ? int32_t(values->build_cost_per_turn) * values->turns : 0;
}

bool CargoMenu::isPurchasable(int32_t type) const { return type >= 0 && listHolds(fPurchasable, type); }

void CargoMenu::showList() {
    fontSet(kTextFont);
    DrawTextInRect(fTarget, LabelledRect{480, 50, 480 + 135, 50 + 10, "Available"}, gColorText, false, false);
    // The width is measured in the font set above and the heading ends at column 615: a width of
    // 20 starts it at 595.
    const int32_t costWidth = gTextWidth ? gTextWidth("Cost") : 0;
    DrawTextInRect(fTarget, LabelledRect{615 - costWidth, 50, 615, 50 + 10, "Cost"}, gColorYellow, false, false);
    // Top and bottom are equal, so the frame collapses into a single rule under the heading.
    FrameRect(fTarget, Rect{480, 62, 615, 62}, gColorOrange);
    DrawTextInRect(fTarget, LabelledRect{337, 50, 337 + 110, 50 + 10, "Purchased"}, gColorText, true, false);
    FrameRect(fTarget, Rect{337, 62, 442, 62}, gColorOrange);
    fontSet(kTitleFont);
    DrawTextInRect(fTarget, LabelledRect{332, 6, 332 + 290, 6 + 28, "Purchase Menu"}, gColorText, true, true);
    fontSet(kTextFont);
    const uint32_t outline = gCaptionGold.edge | (uint32_t(gCaptionGold.body) << 16);
    DrawOutlinedText(fTarget, "Description", 197, 256, 105, 17, true, true, outline, gCaptionGold.shadow);
    DrawOutlinedText(fTarget, "Credit", 326, 420, 107, 18, true, true, outline, gCaptionGold.shadow);
}

void CargoMenu::selectType(int32_t type) {
    // Buy is open only for a type that is for sale and within the credit. With no selection (-1)
    // the button keeps its state.
    if (type != -1 && fBuy) fBuy->setEnabled(isPurchasable(type) && fCredit >= costOf(type), true);
    AbstractUpgradeMenu::selectType(type);
}

void CargoMenu::drawUnit(int32_t type) {
    if (fPurchasedSelector) fPurchasedSelector->drawRows();
    fCreditBackground.draw(fTarget);
    if (fCreditBar) {
        // A clan's gold may pull the budget below zero. With -200 and a start gold of 150 the
        // range runs from -50 to 0.
        if (fBudget > 0)
            fCreditBar->setRange(0, fBudget);
        else
            fCreditBar->setRange(fBudget, 0);
        fCreditBar->setValue(fCredit);
    }
    AbstractUpgradeMenu::drawUnit(type);
}

// Handles both lists, unlike the base method, and gives the keys to the list just used. Choosing
// the shown type again sells it from the purchased list or buys it from the available one.
void CargoMenu::onUnitTypeSelected(UnitTypeSelector* selector, uint8_t repeat) {
    if (!selector) return;
    fKeyFocus = selector;
    const int32_t type = selector->selectedType();
    if (selector == fPurchasedSelector.get()) {
        if (repeat && type == fShownType) {
            sellSelected();
            return;
        }
        // The fixed units stand at the front of the list and rows count from 0. With three fixed
        // units, rows 0 to 2 cannot be deleted and row 3 can.
        if (fDelete) fDelete->setEnabled(selector->selected() >= fFixedCount, true);
        // The base method is called on purpose: CargoMenu::selectType would set Buy by the
        // purchased unit, but Buy belongs to the choice in the available list.
        AbstractUpgradeMenu::selectType(type);
        drawUnit(type);
    } else if (selector == fAvailable.get()) {
        if (repeat && type == fShownType)
            buySelected();
        else
            selectType(type);
    }
}

void CargoMenu::buySelected() {
    if (!fAvailable || !fPurchasedSelector) return;
    const int32_t type = fAvailable->selectedType();
    const int32_t cost = costOf(type);
    // Checked again here because a repeated choice in the list gets here without the Buy button,
    // whatever its state.
    if (!isPurchasable(type) || cost > fCredit) return;
    fPurchasedSelector->append(type);
    fCredit = clamp16(fCredit - cost);
    // What is left may no longer pay for another one: credit 50 less cost 30 leaves 20, so Buy is
    // disabled.
    if (fCredit < cost && fBuy) fBuy->setEnabled(false, true);
    drawUnit(type);
}

void CargoMenu::sellSelected() {
    if (!fAvailable || !fPurchasedSelector || fPurchasedSelector->count() == 0) return;
    // Keeps the fixed units even when the request does not come from the Delete button.
    if (fPurchasedSelector->selected() < fFixedCount) return;
    // The full price is paid back. It must be read before the removal, which takes away the
    // selected entry.
    fCredit = clamp16(fCredit + costOf(fPurchasedSelector->selectedType()));
    fPurchasedSelector->removeSelected();
    const int32_t available = fAvailable->selectedType();
    // The refund may make the type chosen in the available list affordable again. Otherwise Buy
    // keeps its state.
    if (fBuy && isPurchasable(available) && fCredit >= costOf(available)) fBuy->setEnabled(true, true);
    drawUnit(fPurchasedSelector->selectedType());
}

// Only the credit needs storing, as the purchased list is itself the team's start cargo. The next
// opening reads this value back when the cargo is not empty.
void CargoMenu::commit() {
    if (fTeam >= 0 && fTeam < kPlayerTeamCount) gStartLocations[fTeam].gold = fCredit;
}

bool CargoMenu::handleKey(int32_t code) {
    // Cleared here as well as in the base method, since a selector may use the code before the
    // base method sees it.
    if (code >= 1 && code <= kLastPlainKey) fSoundGuard = 0;
    switch (code) {
    case kKeyEsc:
    case kCodeMenuCancel:
        // When the player declines, the menu stays open and the code still counts as used.
        if (ConfirmQuitGame(1)) {
            // The credit is kept with the purchases, so that coming back pairs them right.
            commit();
            fCancelled = 1;
            fClose = 1;
        }
        return true;
    case kKeyAltP:
        if (!gGamePaused) PauseGame(gLocalTeam);
        return true;
    case kCodeBuy: buySelected(); return true;
    case kCodePurchaseDelete: sellSelected(); return true;
    default: break;
    }
    // The list in use gets the code first, then the purchased list, then the base menu. Done and
    // the description switch therefore take effect only when neither list uses their codes.
    if (fKeyFocus && fKeyFocus->handleKey(code)) return true;
    if (fPurchasedSelector && fPurchasedSelector->handleKey(code)) return true;
    return AbstractUpgradeMenu::handleKey(code);
}

bool (*gCargoMenuHook)(int team) = nullptr;

bool RunCargoMenu(int team) {
    // A hook that is set replaces the menu completely: no window is made and its answer is
    // returned.
    if (gCargoMenuHook) {
        return gCargoMenuHook(team);
    }
    // The menu lives only for this call. What remains afterwards is the cargo and the credit in
    // gStartLocations.
    CargoMenu menu(team);
    return menu.run();
}
