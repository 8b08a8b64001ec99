/** @file buildmenu.h The build menus of builder units. A mobile constructor gets the modeless
 *  side menu (gMobileBuildMenu): a column of large pictures; the chosen type becomes the
 *  placement tape (the world's gPlacementUnit) that follows the pointer, and the game screen's click inside
 *  the tape calls the menu's addSelected, which marks the site and adds the build. A
 *  factory gets the modal Factory Menu: buildable types, the plan, the rate buttons,
 *  Repeat, Description and the values of the chosen type; Done stores the plan and starts
 *  building. OpenBuildMenu is the game screen's entry for both. Main thread. */
#pragma once
#include <cstdint>
#include <memory>

#include "core/arrays.h"
#include "core/smartobject.h"
#include "ui/button.h"
#include "ui/imagebuffer.h"
#include "ui/unitselector.h"
#include "ui/window.h"
#include "VRK/keycodes.h"

class UNITINFO;

/** Background pictures; they also tell the menu kind. */
constexpr int32_t kCompactMenuPicture = 3347;
constexpr int32_t kCompactMenuPictureAlt = 3348;
constexpr int32_t kFactoryMenuPicture = 3420;

/** Codes of the menus' buttons. */
constexpr int32_t kCodeRate1 = 1101;
constexpr int32_t kCodeRate2 = 1102;
constexpr int32_t kCodeRate4 = 1103;
constexpr int32_t kCodeBuild = 1104;
constexpr int32_t kCodeDelete = 1105;
constexpr int32_t kCodeRepeatOn = 1000;
constexpr int32_t kCodeRepeatOff = 1001;
constexpr int32_t kCodeDescriptionOn = 1002;
constexpr int32_t kCodeDescriptionOff = 1003;
constexpr int32_t kCodePlaced = 1200;

/** The base of the build menus and the transport placement menu. */
class AbstractBuildMenu : public Window {
public:
    /** The window of the background picture; the plan a private copy of the builder's build
     *  list, the buildable list from the builder table less forbidden types, the rate the
     *  builder's; the arrow cursor. */
    AbstractBuildMenu(int32_t background, UNITINFO* builder);
    ~AbstractBuildMenu() override;

    /** A selector's notice goes to onUnitTypeSelected. */
    bool handleEvent(const Event& event) override;
    /** Keys and button codes; true when used. */
    virtual bool handleKey(int32_t code);
    /** Compact menus redraw their list; the others make their buttons and draw. */
    virtual void draw();
    virtual void addSelected() {}
    /** The placement help as a popup. */
    virtual void helpText();
    virtual void removeFromPlan();
    virtual int16_t buildTurns(int32_t type);
    /** The turns-and-cost table (nothing for -1 or a compact menu). */
    virtual void drawDetails(int32_t type);
    virtual void commit() {}
    virtual bool onUnitTypeSelected(UnitTypeSelector* selector, uint8_t repeat);

    /** A modal run starts: result, close and placed back to 0. */
    void startRun() { fResult = fClose = fPlaced = 0; }
    /** The 3347/3348 side menus. */
    bool isCompact() const;
    /** The buildable selector's type becomes the placement tape (the old one removed). */
    void startTape();

    UNITINFO* builder() const { return fBuilder; }
    uint8_t result() const { return fResult; }
    uint8_t closing() const { return fClose; }
    int16_t rate() const { return fRate; }
    const SmartArray& buildable() const { return fBuildable; }
    const SmartArray& plan() const { return fPlan; }
    UnitTypeSelector* buildableSelector() const { return fBuildableSelector.get(); }
    BuildPlanSelector* planSelector() const { return fPlanSelector.get(); }
    UnitTypeSelector* keyFocus() const { return fKeyFocus; }
    Button* rateButton(int rate) const;
    /** Number field n (0-5: turns then cost at rates 1, 2, 4), window coordinates. */
    static Rect numberField(int n);

protected:
    /** The selected type of a selector, -1 without one. */
    static int32_t selectedOf(const UnitTypeSelector* s) { return s ? s->selectedType() : -1; }
    void playCodeSound(int32_t code);

    UNITINFO* fBuilder;
    SmartPointer fBuilderHold;  ///< keeps the builder's object while the menu is open
    uint8_t fResult = 0;
    uint8_t fClose = 0;
    uint8_t fPlaced = 0;
    int16_t fRate = 1;
    SmartArray fBuildable;
    std::unique_ptr<UnitTypeSelector> fBuildableSelector;
    std::unique_ptr<BuildPlanSelector> fPlanSelector;
    UnitTypeSelector* fKeyFocus = nullptr;
    std::unique_ptr<Button> fBuildableUp, fBuildableDown, fDone, fCancel, fRate1, fRate2, fRate4, fPlanUp, fPlanDown,
        fDelete, fBuild;
    ImageBuffer fNumbers[6];
    uint8_t fSoundGuard = 0;
    SmartArray fPlan;

    friend class RunBuildMenuAccess;
};

/** The mobile constructor's side menu. */
class MobileBuildMenu : public AbstractBuildMenu {
public:
    explicit MobileBuildMenu(UNITINFO* builder);
    ~MobileBuildMenu() override;
    bool handleKey(int32_t code) override;
    /** The click inside the tape: a marker at the builder's target square and the build
     *  appended to the builder's list (and to the menu's plan). */
    void addSelected() override;
    void removeFromPlan() override {}
    void commit() override;
    /** The type of the row under a screen point, -1 for none. */
    int32_t rowAt(int32_t x, int32_t y) const;
};

/** The factory's modal menu. */
class FactoryBuildMenu : public AbstractBuildMenu {
public:
    explicit FactoryBuildMenu(UNITINFO* builder);
    ~FactoryBuildMenu() override;
    bool handleKey(int32_t code) override;
    void draw() override;
    void addSelected() override;
    int16_t buildTurns(int32_t type) override;
    void drawDetails(int32_t type) override;
    void commit() override;
    bool onUnitTypeSelected(UnitTypeSelector* selector, uint8_t repeat) override;

    Button* repeatToggle() const { return fRepeat.get(); }
    Button* descriptionToggle() const { return fDescription.get(); }

private:
    int32_t fCurrentType = -1;
    ImageBuffer fStats;
    std::unique_ptr<Button> fRepeat, fDescription;
};

/** The open side menu, or null. */
extern MobileBuildMenu* gMobileBuildMenu;
// The placement tape following the pointer is the world's gPlacementUnit (world/neighbours.h):
// the game screen moves it with the pointer and reports the click inside it.
/** The menus show the type's description over its picture (also the cargo menu's switch). */
extern uint8_t gShowDescription;

/** Places a side menu (the mobile and the transport menu) by the layout, opens it, gives
 *  layout region 2 its inner rectangle and makes its two arrow buttons; the rectangle of its
 *  list; region 2 back to -1 when it closes. */
void PlaceCompactMenu(Window& menu, std::unique_ptr<Button>& up, std::unique_ptr<Button>& down);
DrawTarget CompactListRect(const Window& menu);
void ClearCompactMenuRegion();

/** A factory: its modal menu run (true when a plan was stored). Another unit: its side menu
 *  (the old one replaced), false. */
bool OpenBuildMenu(UNITINFO* unit);
/** The factory menu's modal loop: the result byte (1 when a non-empty plan was stored). */
uint8_t RunBuildMenu(AbstractBuildMenu* menu);
/** Whether the side menu is open (the factory menu runs modal: never open between input
 *  steps). */
bool IsBuildMenuOpen();
/** The game screen's click inside the tape: the side menu's addSelected (nothing without
 *  one). */
void AddSelectedToBuildPlan();
/** The unit type of the side menu's row under a screen point, -1 for none or no menu. */
int32_t BuildMenuTypeAt(int32_t x, int32_t y);
