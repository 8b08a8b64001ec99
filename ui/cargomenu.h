/** @file cargomenu.h The modal "Purchase Menu" in which a human team buys its landing cargo
 *  before a new game: a budget of gold (the clan's gold and the setting start_gold) spent on
 *  unit types from the "Available" list into the "Purchased" list, which begins with the
 *  team's free starting units and is the team's start cargo (gStartLocations). Built on
 *  AbstractUpgradeMenu, a window with a unit-type list, the type's picture and its values
 *  panel. InitPurchaseList and AddStartingPurchases fill the free starting units for every
 *  team, with or without the menu. The game start runs the menu (RunCargoMenu). Main
 *  thread. */
#pragma once
#include <cstdint>
#include <memory>

#include "core/arrays.h"
#include "core/colortables.h"
#include "ui/button.h"
#include "ui/imagebuffer.h"
#include "ui/buildmenu.h"
#include "ui/unitpanels.h"
#include "ui/unitselector.h"
#include "ui/window.h"

/** The menu's pictures and codes. */
constexpr int32_t kPurchaseMenuPicture = 3425;
constexpr int32_t kCreditBarPicture = 1084;
constexpr int32_t kCodeMenuDone = 1000;
constexpr int32_t kCodeMenuCancel = 1002;
constexpr int32_t kCodePurchaseDescriptionOn = 1003;
constexpr int32_t kCodePurchaseDescriptionOff = 1004;
constexpr int32_t kCodeBuy = 1100;
constexpr int32_t kCodePurchaseDelete = 1101;

/** A horizontal gauge: the filled part of the bar picture copied from its right end over
 *  the saved background, with the value printed centred. */
class CreditBar {
public:
    /** The bar picture at (x, y) of the target, w x h; its background grabbed. */
    CreditBar(const DrawTarget& target, int32_t pictureId, int16_t x, int16_t y, int16_t w, int16_t h);
    /** The number's caption colours (edge, body, shadow). */
    void setColors(const CaptionColors& colors) { fColors = colors; }
    /** The range, minimum at most maximum. */
    void setRange(int32_t minimum, int32_t maximum);
    /** Clamps the value to the range and draws the bar and the number. */
    void setValue(int32_t value);
    int32_t shownValue() const { return fShown; }
    int32_t filledWidth() const { return fFilled; }
    int32_t minimum() const { return fMinimum; }
    int32_t maximum() const { return fMaximum; }

private:
    DrawTarget fTarget;
    ImageBuffer fBackground;
    ImageBuffer fBar;
    int16_t fX, fY, fWidth, fHeight;
    int32_t fMinimum = 0, fMaximum = 0, fRange = 0;
    int32_t fShown = 0;
    int32_t fFilled = 0;
    CaptionColors fColors{};
};

/** A modal window with one unit-type list (the main selector), the selected type's picture
 *  and its values panel. */
class AbstractUpgradeMenu : public Window {
public:
    AbstractUpgradeMenu(int team, int32_t background);
    ~AbstractUpgradeMenu() override;
    /** A selector's notice goes to onUnitTypeSelected. */
    bool handleEvent(const Event& event) override;
    /** Shows the type's picture (with its description when gShowDescription is set), then
     *  drawUnit. */
    virtual void selectType(int32_t type);
    virtual void confirmType() {}
    virtual void onUnitTypeSelected(UnitTypeSelector* selector, uint8_t repeat);
    virtual void showList() = 0;
    /** Restores the values panel and draws the type's values for the team into it. */
    virtual void drawUnit(int32_t type);
    virtual void commit() {}
    /** Done, Cancel, the description switch and the main selector's keys; always true. */
    virtual bool handleKey(int32_t code);
    /** Runs the menu until Done, Cancel or the game's end; true unless cancelled. */
    bool run();

    int16_t team() const { return fTeam; }
    int16_t budget() const { return fBudget; }
    int16_t credit() const { return fCredit; }
    int32_t shownType() const { return fShownType; }
    bool closed() const { return fClose != 0; }
    bool cancelled() const { return fCancelled != 0; }

protected:
    DrawTarget fTarget{};
    DrawTarget fPictureArea{};
    int16_t fTeam;
    int16_t fBudget = 0;
    int16_t fCredit = 0;
    int32_t fShownType = -1;
    uint8_t fClose = 0;
    uint8_t fCancelled = 0;
    UnitTypeSelector* fMainSelector = nullptr;
    std::unique_ptr<Button> fMainUp, fMainDown, fDone, fCancel, fDescription;
    uint8_t fSoundGuard = 0;
    uint8_t fClan = 0;
    ImageBuffer fValuesBackground;
};

/** The purchase menu of a team. */
class CargoMenu : public AbstractUpgradeMenu {
public:
    explicit CargoMenu(int team);
    ~CargoMenu() override;

    void selectType(int32_t type) override;
    void confirmType() override { buySelected(); }
    void onUnitTypeSelected(UnitTypeSelector* selector, uint8_t repeat) override;
    void showList() override;
    void drawUnit(int32_t type) override;
    void commit() override;
    bool handleKey(int32_t code) override;
    /** Buys the available list's selected type when the credit covers it. */
    void buySelected();
    /** Sells the purchased list's selected entry unless it is a fixed one. */
    void sellSelected();

    /** The gold a type costs the team: its current turns x build cost per turn. */
    int32_t costOf(int32_t type) const;
    bool isPurchasable(int32_t type) const;
    int16_t fixedCount() const { return fFixedCount; }
    const SmartArray& purchasable() const { return fPurchasable; }
    const SmartArray& purchased() const { return fPurchased; }
    UnitTypeSelector* availableSelector() const { return fAvailable.get(); }
    UnitTypeSelector* purchasedSelector() const { return fPurchasedSelector.get(); }
    const Button* buyButton() const { return fBuy.get(); }
    const Button* deleteButton() const { return fDelete.get(); }
    const CreditBar* creditBar() const { return fCreditBar.get(); }

private:
    SmartArray fPurchasable{kListGrowStep, kEntrySize};
    SmartArray fPurchased{kListGrowStep, kEntrySize};
    std::unique_ptr<CreditBar> fCreditBar;
    std::unique_ptr<CargoSelector> fPurchasedSelector;
    std::unique_ptr<PurchaseTypeSelector> fAvailable;
    UnitTypeSelector* fKeyFocus = nullptr;
    ImageBuffer fCreditBackground;
    std::unique_ptr<Button> fPurchasedUp, fPurchasedDown, fDelete, fBuy;
    int16_t fFixedCount = 0;

    static constexpr int16_t kListGrowStep = 10;
    static constexpr uint16_t kEntrySize = 4;
};

/** Empties the team's start cargo and gives it the two free starting units (86 and 87 for
 *  clan 9, else 36 and 45) and the clan's free purchases; the team's stored credit and its
 *  upgrade spending become 0. The number of entries. */
int InitPurchaseList(int team);
/** Runs the purchase menu for the team; true when it was left with Done. */
bool RunCargoMenu(int team);
/** Tests: when set, RunCargoMenu calls it in place of the cargo menu. */
extern bool (*gCargoMenuHook)(int team);
