// The build menus. The base keeps the builder, its buildable list, a private copy of its
// build list (the plan, stored back only by commit) and the rate; the kind of menu follows
// from the background picture. The factory menu runs its own modal loop inside
// OpenBuildMenu; the side menu lives in gMobileBuildMenu until the game screen deletes it.
#include "ui/buildmenu.h"

#include <algorithm>
#include <cstdio>

#include "VRK/button.h"
#include "VRK/font.h"
#include "VRK/input.h"
#include "VRK/rectlist.h"
#include "VRK/window.h"
#include "core/colortables.h"
#include "platform/systime.h"
#include "media/soundmanager.h"
#include "ui/controlpanel.h"
#include "ui/cursors.h"
#include "ui/gamescreen.h"
#include "ui/imagedraw.h"
#include "ui/messagebox.h"
#include "ui/modalloop.h"
#include "ui/sessionlinks.h"
#include "ui/textdraw.h"
#include "ui/unitpanels.h"
#include "world/building.h"
#include "world/explosions.h"
#include "world/gamestate.h"
#include "world/neighbours.h"
#include "world/orders.h"
#include "world/teams.h"
#include "world/unit.h"
#include "world/unitavailability.h"
#include "world/unitcatalogue.h"
#include "world/unittype.h"
#include "world/unitvalues.h"

// Turns clicks, keys and list choices into a builder's build list and orders. Key and button codes
// reach handleKey and row choices reach handleEvent, which hands them to onUnitTypeSelected; both
// work on the plan and the rate, and drawDetails shows turns and cost for the chosen type. commit
// then replaces the builder's list with the plan and, if entries remain, gives the build order. In
// the side menu, picking a row creates a placement tape instead, and addSelected writes the placed
// build straight into the builder's list. draw has to run before input is handled, because it
// assigns the button codes and creates the buttons in the window.
MobileBuildMenu* gMobileBuildMenu = nullptr;
uint8_t gShowDescription = 1;

namespace {

constexpr int kCaptionFont = 1;
constexpr int kSmallFont = 5;
// Press codes start here so that handleKey can tell a press from the command itself: holding Done
// down sends 0x7000 + kKeyEnter, which only makes a sound, and releasing it sends kKeyEnter, which
// commits.
constexpr int32_t kFirstPressCode = 0x7000;
constexpr uint32_t kIdleWaitMs = 5;
constexpr int32_t kLastPlainKey = 0x6FFF;
constexpr int32_t kPressDone = kFirstPressCode + kKeyEnter;
constexpr int32_t kPressCancel = kFirstPressCode + kKeyEsc;
constexpr int32_t kPressBuild = 0x7450;
constexpr int32_t kPressDelete = 0x7451;
constexpr uint32_t kToggleInRadioGroup = 5;
constexpr uint32_t kToggle = 1;
constexpr int32_t kSoundClick = 3231;
constexpr int32_t kSoundOpened = 3240;
constexpr int32_t kSoundRow = 3265;
constexpr int kArrowCursor = 1;
constexpr uint16_t kPlanEntrySize = sizeof(BuildListEntry);
constexpr int16_t kPlanGrowStep = 10;

// The side menus' layout.
constexpr Rect kCompactList{10, 8, 109, 328};
constexpr int16_t kCompactArrowUpX = 11, kCompactArrowDownX = 31, kCompactArrowY = 339;
constexpr int16_t kCompactMenuDrop = 20;

// The factory menu's layout.
constexpr Rect kFactoryList{480, 75, 605, 389};
constexpr Rect kFactoryPlan{337, 65, 452, 238};
constexpr Rect kPictureArea{11, 15, 311, 240};
constexpr Rect kDescriptionBox{16, 17, 306, 247};
constexpr Rect kStatsArea{14, 293, 226, 463};
// The two columns are turns and cost; the three rows are the rates 1, 2 and 4.
constexpr int32_t kNumberFieldX[2] = {346, 404};
constexpr int32_t kNumberFieldW[2] = {35, 48};
constexpr int32_t kNumberFieldY[3] = {340, 370, 401};
constexpr int32_t kNumberFieldH = 12;

// Picture numbers and position of a factory menu button. A disabled value of -1 means no disabled
// picture is loaded; the plan arrows reuse their up picture for it.
struct FactoryControl {
    int32_t up, down, disabled;
    int16_t x, y;
};
constexpr FactoryControl kListUp{937, 938, 945, 475, 410};
constexpr FactoryControl kListDown{939, 940, 947, 495, 409};
constexpr FactoryControl kPlanUp{933, 934, 933, 334, 257};
constexpr FactoryControl kPlanDown{935, 936, 935, 353, 257};
constexpr FactoryControl kDescriptionToggle{951, 952, -1, 289, 255};
constexpr FactoryControl kDoneButton{931, 932, -1, 551, 451};
constexpr FactoryControl kCancelButton{929, 930, -1, 458, 451};
constexpr FactoryControl kRate1Button{919, 920, -1, 258, 334};
constexpr FactoryControl kRate2Button{921, 922, -1, 258, 365};
constexpr FactoryControl kRate4Button{923, 924, -1, 258, 395};
constexpr FactoryControl kDeleteButton{925, 926, -1, 383, 264};
constexpr FactoryControl kRepeatToggle{949, 950, -1, 438, 301};
constexpr FactoryControl kBuildButton{927, 928, -1, 316, 439};

struct OutlinedLabel {
    const char* text;
    int32_t x, y, w, h;
};
constexpr OutlinedLabel kFactoryTitle{"Factory Menu", 340, 7, 222, 29};
constexpr OutlinedLabel kFactoryLabels[] = {
    {"Description", 100, 254, 176, 20},
    {"Turns", 343, 418, 35, 12},
    {"Cost", 403, 418, 45, 12},
    {"Repeat", 341, 300, 87, 20},
};

Pixel numberColour() { return gColorYellow; }
Pixel highlightColour() { return gColorWhite; }
Pixel listTextColour() { return gColorText; }
// Packs the edge colour into the low 16 bits and the body colour into the high 16: edge 0x1234
// with body 0x5678 gives 0x56781234.
uint32_t colourValue(const CaptionColors& c) { return uint32_t(c.edge) | (uint32_t(c.body) << 16); }

std::unique_ptr<Button> makeButton(const FactoryControl& c) {
    auto b = std::make_unique<Button>(c.up, c.down, c.x, c.y);
    if (c.disabled != -1) b->loadDisabledImage(c.disabled);
    return b;
}

void captionButton(Button* b, const char* text) {
    if (b) b->drawCaption(text, 0, 0, gCaptionBlue, gCaptionGold, gCaptionGrey, gCaptionGrey);
}

// Moves the pixel pointer to the rectangle's top-left corner but keeps the window's pitch, so
// stepping one pitch still moves down one row. For kFactoryPlan the pointer advances by 65 rows
// and 337 pixels. The bounds stay in window coordinates and are filled in even when there are no
// pixels, so callers that draw must test pixels first.
DrawTarget windowRect(const Window& w, const Rect& r) {
    DrawTarget t;
    w.getDrawTarget(&t);
    if (t.pixels) t.pixels += ptrdiff_t(r.top) * t.pitch + r.left;
    t.left = r.left;
    t.top = r.top;
    t.right = r.right;
    t.bottom = r.bottom;
    return t;
}

void drawOutlinedLabel(const Window& w, const OutlinedLabel& label) {
    DrawTarget t;
    w.getDrawTarget(&t);
    if (!t.pixels) return;
    DrawOutlinedText(t, label.text, label.x, label.y, label.w, label.h, true, true, colourValue(gCaptionGold),
                     gCaptionGold.shadow);
}

void refreshWindow(const Window& w) {
    // ScreenRect takes inclusive edges here, hence the -1 on width and height.
    if (w.libraryWindow() > 0)
        windowDrawRect(w.libraryWindow(), ScreenRect{0, 0, w.width() - 1, w.height() - 1});
}

/** A builder the menu must give up: disabled, frozen, upgrading or no longer the local
 *  team's. */
bool builderLost(const UNITINFO* u) {
    // A missing builder counts as lost too, so RunBuildMenu closes such a menu on its first pass.
    return !u || (u->status & (kStatusDisabled | kStatusFrozen | kStatusUpgrading)) != 0 || u->team != gLocalTeam;
}

// Gives null for a team outside the slots or an invalid type, so callers must cope without values;
// drawDetails then shows a cost of 0 in the first row.
const UnitValues* teamValues(int team, int32_t type) {
    if (team < 0 || team >= kTeamSlotCount || !IsValidUnitType(type)) return nullptr;
    return GetUnitValues(gTeams[team], type);
}

/** Takes the placement tape out of the game. */
void dropTape() {
    // The unit is fetched and removed before the release, because afterwards gPlacementUnit no
    // longer leads to it.
    if (UNITINFO* tape = gPlacementUnit.as<UNITINFO>()) RemoveUnit(tape);
    gPlacementUnit.release();
}

}  // namespace

// --- AbstractBuildMenu ------------------------------------------------------------------------

AbstractBuildMenu::AbstractBuildMenu(int32_t background, UNITINFO* builder)
    : Window(background),
      fBuilder(builder),
      fBuilderHold(builder),
      fBuildable(kPlanGrowStep, sizeof(int32_t)),
      fPlan(kPlanGrowStep, kPlanEntrySize) {
    if (builder) {
        // The copy matters to commit, which clears the builder's list and refills it from the
        // plan: if both shared storage, the clear would empty the plan as well.
        fPlan = SmartArray(builder->getBuildList(), true);
        fRate = builder->build_rate;
        fBuildable = BuildableTypes(builder->unit_type);
    }
    SetCursorShape(kArrowCursor);
    if (background == kFactoryMenuPicture) DisableUnitPanelButton();
}

AbstractBuildMenu::~AbstractBuildMenu() {
    // The selectors first: they hold the arrow buttons.
    fPlanSelector.reset();
    fBuildableSelector.reset();
}

bool AbstractBuildMenu::isCompact() const {
    return fBackground == kCompactMenuPicture || fBackground == kCompactMenuPictureAlt;
}

// Null for a rate other than 1, 2 or 4 and for a menu that made no such button, so callers test
// the result.
Button* AbstractBuildMenu::rateButton(int rate) const {
    return rate == 1 ? fRate1.get() : rate == 2 ? fRate2.get() : rate == 4 ? fRate4.get() : nullptr;
}

// Fields 0 to 2 are the turns column and 3 to 5 the cost column. Field 4 is row 1, column 1, which
// gives left 404, top 370, right 452 and bottom 382.
Rect AbstractBuildMenu::numberField(int n) {
    const int row = n % 3, column = n / 3;
    return Rect{kNumberFieldX[column], kNumberFieldY[row], kNumberFieldX[column] + kNumberFieldW[column],
                kNumberFieldY[row] + kNumberFieldH};
}

bool AbstractBuildMenu::handleEvent(const Event& event) {
    // The type must be checked before the cast below, which does no check of its own.
    if (event.typeId() != EventTypeId<EventUnitSelect>()) return false;
    const auto& e = static_cast<const EventUnitSelect&>(event);
    return onUnitTypeSelected(e.selector, e.repeat);
}

void AbstractBuildMenu::playCodeSound(int32_t code) {
    Button* b = nullptr;
    switch (code) {
    case kPressDone: b = fDone.get(); break;
    case kPressCancel: b = fCancel.get(); break;
    case kPressBuild: b = fBuild.get(); break;
    case kPressDelete: b = fDelete.get(); break;
    default: break;
    }
    if (b) b->playSound();
}

// Commands are tried first, then press codes, then the lists. The result tells whether the code
// was used.
bool AbstractBuildMenu::handleKey(int32_t code) {
    // A plain key code re-arms the press sound. After one press code has been handled, further
    // ones are swallowed until such a code arrives.
    if (code >= 1 && code <= kLastPlainKey) fSoundGuard = 0;
    switch (code) {
    case kKeyEnter: commit(); return true;
    case kKeyEsc: fClose = 1; return true;
    case kKeyAltP:
        if (!gGamePaused) PauseGame(gLocalTeam);
        return true;
    case kCodeRate1:
    case kCodeRate2:
    case kCodeRate4: {
        // The rate changes on the press, as the rate buttons have no release code. It stays in the
        // menu until commit or a placed build stores it in the builder.
        fRate = int16_t(code == kCodeRate1 ? 1 : code == kCodeRate2 ? 2 : 4);
        if (Button* b = rateButton(fRate)) b->playSound();
        drawDetails(selectedOf(fBuildableSelector.get()));
        return true;
    }
    case kCodeBuild: addSelected(); return true;
    case kCodeDelete: removeFromPlan(); return true;
    default: break;
    }
    // Commands handled in the switch have already returned, so the guard does not hold back the
    // rate codes. A press code not listed below goes to the buildable list.
    if (code >= kFirstPressCode) {
        if (fSoundGuard) return true;
        if (code == kPressDone || code == kPressCancel || code == kPressBuild || code == kPressDelete)
            playCodeSound(code);
        else if (fBuildableSelector)
            fBuildableSelector->handleKey(code);
        fSoundGuard = 1;
        return true;
    }
    // The list with the key focus gets the first chance, then the plan, then the buildable list.
    // Null entries are skipped, which covers the side menu, where no plan list is made. The cast
    // gives the braced list one element type, as the range loop needs.
    for (UnitTypeSelector* s : {fKeyFocus, static_cast<UnitTypeSelector*>(fPlanSelector.get()),
                                fBuildableSelector.get()})
        if (s && s->handleKey(code)) return true;
    return false;
}

void AbstractBuildMenu::draw() {
    // The side menu has none of the captions, number fields or rate buttons set up below, so its
    // rows are all there is to draw.
    if (isCompact()) {
        if (fBuildableSelector) fBuildableSelector->drawRows();
        return;
    }
    const int32_t window = fLibraryWindow;
    captionButton(fDone.get(), "Done");
    captionButton(fCancel.get(), "Cancel");
    captionButton(fDelete.get(), "Delete");
    fontSet(kSmallFont);
    captionButton(fRate1.get(), "Build X1");
    captionButton(fRate2.get(), "Build X2");
    captionButton(fRate4.get(), "Build X4");
    struct Codes {
        Button* b;
        int32_t release, press, sound;
        uint32_t flags;
    };
    // A release code of -1 stands for a button that acts on the press, and a sound of -2 leaves
    // the button's sound as it is: FactoryBuildMenu::draw has already chosen the sounds of Build
    // and Delete.
    const Codes codes[] = {
        {fBuild.get(), kCodeBuild, kPressBuild, -2, 0},       {fDelete.get(), kCodeDelete, kPressDelete, -2, 0},
        {fDone.get(), kKeyEnter, kPressDone, kSoundOpened, 0}, {fCancel.get(), kKeyEsc, kPressCancel, kSoundRefused, 0},
        {fRate1.get(), -1, kCodeRate1, kSoundClick, kToggleInRadioGroup},
        {fRate2.get(), -1, kCodeRate2, kSoundClick, kToggleInRadioGroup},
        {fRate4.get(), -1, kCodeRate4, kSoundClick, kToggleInRadioGroup},
    };
    for (const Codes& c : codes) {
        if (!c.b) continue;
        c.b->setCodes(c.press, c.release);
        if (c.sound != -2) c.b->setSound(c.sound);
        if (c.flags) c.b->setFlags(c.flags);
        c.b->create(window);
    }
    int32_t group[3];
    int n = 0;
    // Buttons that are missing or have no library id are left out, so the group may hold fewer
    // than three.
    for (Button* b : {fRate1.get(), fRate2.get(), fRate4.get()})
        if (b && b->libraryId() > 0) group[n++] = b->libraryId();
    if (n > 0) buttonMakeRadioGroup(n, group);
    // Shows the builder's stored rate. This comes after the buttons are created and grouped; a
    // rate without a button leaves all three as they are.
    if (Button* b = rateButton(fRate)) b->setPressed(true);
    DrawTarget own;
    getDrawTarget(&own);
    // Saves the bare background under the six number fields. It must happen before the first
    // drawDetails below, which puts these pieces back before writing new numbers; grabbed later,
    // they would contain old digits.
    for (int i = 0; i < 6; ++i) {
        const Rect r = numberField(i);
        fNumbers[i] = ImageBuffer(int16_t(r.left), int16_t(r.top), int16_t(r.right - r.left), int16_t(r.bottom - r.top));
        fNumbers[i].grab(own);
    }
    if (fBuildableSelector) fBuildableSelector->drawRows();
    if (fPlanSelector) fPlanSelector->drawRows();
    drawDetails(selectedOf(fBuildableSelector.get()));
}

void AbstractBuildMenu::helpText() {
    ShowMessage("Position tape and click inside it to begin building.", 0, 0, 0, 0);
}

void AbstractBuildMenu::removeFromPlan() {
    if (!fPlanSelector) return;
    fPlanSelector->removeSelected();
    // An emptied plan has nothing left for keys to act on, so the focus returns to the buildable
    // list.
    if (fPlanSelector->count() == 0) fKeyFocus = fBuildableSelector.get();
}

int16_t AbstractBuildMenu::buildTurns(int32_t type) { return GetBuildTurns(type, fBuilder ? fBuilder->team : 0); }

void AbstractBuildMenu::drawDetails(int32_t type) {
    if (type == -1 || isCompact() || !fBuilder) return;
    DrawTarget own;
    getDrawTarget(&own);
    if (!own.pixels) return;
    // Wipes the previous numbers, since the new text is drawn without a background and may be
    // shorter.
    for (const ImageBuffer& n : fNumbers) n.draw(own);
    fontSet(kSmallFont);
    const UnitValues* values = teamValues(fBuilder->team, type);
    for (int row = 0; row < 3; ++row) {
        // Rows 0, 1 and 2 give rates 1, 2 and 4.
        const int16_t rowRate = int16_t(1 << row);
        int32_t turns = 0, cost = 0;
        // The first row is worked out from the unit values: a cost per turn of 2 over 6 turns
        // shows 12. The faster rows ask the builder instead.
        if (row == 0) {
            turns = buildTurns(type);
            cost = values ? values->build_cost_per_turn * values->turns : 0;
        } else {
            if (Button* b = rateButton(rowRate)) b->setEnabled(true, true);
            int16_t t = 0;
            // The return value is the cost, while the turns come back through t.
            cost = fBuilder->getTurnsToBuild(type, rowRate, &t);
            turns = t;
        }
        const Pixel colour = rowRate == fRate ? highlightColour() : numberColour();
        for (int column = 0; column < 2; ++column) {
            const Rect r = numberField(column * 3 + row);
            char text[16];
            std::snprintf(text, sizeof text, "%i", int(column == 0 ? turns : cost));
            const int32_t w = gTextWidth ? gTextWidth(text) : 0;
            // Aligns the number to the right edge, but never starts it left of the field. In field
            // 0, which spans 346 to 381, a text 14 pixels wide starts at 367.
            DrawTextInBox(own.pixels, own.pitch, text, std::max(r.left, r.right - w), r.top, std::min(w, r.right - r.left),
                          r.bottom - r.top, colour, false, true);
        }
    }
    refreshWindow(*this);
}

bool AbstractBuildMenu::onUnitTypeSelected(UnitTypeSelector* selector, uint8_t repeat) {
    if (selector && selector == fBuildableSelector.get()) {
        if (isCompact()) {
            // A repeated pick while a tape is out keeps that tape. Going on would remove it and
            // create a new one at square 0, 0.
            if (repeat == 1 && gPlacementUnit) return true;
            drawDetails(selector->selectedType());
            startTape();
        } else if (repeat == 1) {
            addSelected();
        } else {
            drawDetails(selector->selectedType());
        }
        return true;
    }
    if (selector && selector == fPlanSelector.get()) {
        if (repeat == 1)
            removeFromPlan();
        else
            drawDetails(fPlanSelector->selectedType());
        return true;
    }
    return false;
}

void AbstractBuildMenu::startTape() {
    const int32_t type = selectedOf(fBuildableSelector.get());
    // The old tape goes first, even when no type is selected, so that at most one is held in
    // gPlacementUnit.
    dropTape();
    if (type == -1) return;
    gPlacementUnit = CreateUnitInside(type, gLocalTeam, 0, 0, fBuilder);
    helpText();
}

// --- MobileBuildMenu --------------------------------------------------------------------------

namespace {
struct ArrowPictures {
    int32_t up, down, disabled;
};
// The first index is 0 for control panel kind 0 and 1 for the other kinds; the second is 0 for up
// and 1 for down.
constexpr ArrowPictures kCompactArrows[2][2] = {
    {{1433, 1434, 1435}, {1436, 1437, 1438}},
    {{1441, 1442, 1443}, {1444, 1445, 1446}},
};
}  // namespace

// Positions and opens the side menu, records its area in layout region 2 and creates its arrow
// buttons. Callers must have the menu's picture loaded already, as the position depends on its
// size.
void PlaceCompactMenu(Window& menu, std::unique_ptr<Button>& up, std::unique_ptr<Button>& down) {
    const DrawTarget* region0 = GetLayoutRegion(0);
    const int layout = gControlPanel.layout;
    int16_t x = 0, y = 0;
    if (region0) {
        // Layouts 1 and 4 put the menu at x 0, the others against the right edge of region 0.
        // Vertically it is centred and then lowered by 20: with a region from 0 to 479 and a menu
        // 360 high, y is 239 - 180 + 20 = 79.
        x = (layout == 1 || layout == 4) ? 0 : int16_t(region0->right - menu.width());
        y = int16_t((region0->top + region0->bottom) / 2 - menu.height() / 2 + kCompactMenuDrop);
    }
    menu.moveTo(x, y);
    menu.open(true);
    if (DrawTarget* r2 = GetLayoutRegion(2)) {
        // The region lies one pixel inside the menu on each side: at x 0 and width 120 it runs
        // from 1 to 118.
        r2->left = x + 1;
        r2->top = y + 1;
        r2->right = x + menu.width() - 2;
        r2->bottom = y + menu.height() - 2;
    }
    fontSet(kSmallFont);
    const ArrowPictures* p = kCompactArrows[gControlPanel.kind == 0 ? 0 : 1];
    up = std::make_unique<Button>(p[0].up, p[0].down, kCompactArrowUpX, kCompactArrowY);
    up->loadDisabledImage(p[0].disabled);
    down = std::make_unique<Button>(p[1].up, p[1].down, kCompactArrowDownX, kCompactArrowY);
    down->loadDisabledImage(p[1].disabled);
}

// Undoes what PlaceCompactMenu stored in region 2. The region is shared, so this must not run
// after a newer menu has been placed.
void ClearCompactMenuRegion() {
    if (DrawTarget* r2 = GetLayoutRegion(2)) r2->left = r2->top = r2->right = r2->bottom = -1;
}

DrawTarget CompactListRect(const Window& menu) { return windowRect(menu, kCompactList); }

MobileBuildMenu::MobileBuildMenu(UNITINFO* builder)
    : AbstractBuildMenu(gControlPanel.kind == 0 ? kCompactMenuPicture : kCompactMenuPictureAlt, builder) {
    // Must come before the selector is made: the list rectangle is taken from the window opened
    // here, and the selector is given the two arrows created here.
    PlaceCompactMenu(*this, fBuildableUp, fBuildableDown);
    fBuildableSelector = std::make_unique<BuildUnitTypeSelector>(this, CompactListRect(*this), fBuildable, builder,
                                                                 fBuildableUp.get(), fBuildableDown.get(),
                                                                 kRowStylePicture);
    fKeyFocus = fBuildableSelector.get();
}

MobileBuildMenu::~MobileBuildMenu() { ClearCompactMenuRegion(); }

bool MobileBuildMenu::handleKey(int32_t code) {
    if (code == kCodePlaced) {
        fPlaced = 1;
        addSelected();
        return true;
    }
    return AbstractBuildMenu::handleKey(code);
}

// Records the build at the square the builder's MoveTo fields name, so these must hold the chosen
// site before the call. It stores the entry and the rate but gives no build order; that is left to
// commit.
void MobileBuildMenu::addSelected() {
    // Set before the checks, so the menu closes even if there is no builder or no selected type.
    fClose = 1;
    if (!fBuilder) return;
    const int32_t type = selectedOf(fBuildableSelector.get());
    if (type == -1) return;
    const int16_t x = fBuilder->MoveTo_grid_x, y = fBuilder->MoveTo_grid_y;
    // Types flagged kBuilding get the large marker tape, others the small one.
    const bool large = (gUnitTypes[type].flags & kBuilding) != 0;
    SmartPointer marker = CreateUnitInside(large ? kLargeTape : kSmallTape, gLocalTeam, x, y, fBuilder);
    if (SmartObject* m = marker.get()) gBuildMarkers.append(m);
    const BuildListEntry entry{type, PackSquare(x, y)};
    SmartArray list = fBuilder->getBuildList();
    list.append(&entry);
    // The menu's plan keeps every placed build too, so that a commit keeps them.
    fPlan.append(&entry);
    fBuilder->build_rate = fRate;
    fResult = 1;
}

void MobileBuildMenu::commit() {
    fClose = 1;
    if (!fBuilder) return;
    SmartArray list = fBuilder->getBuildList();
    // The list is emptied first because the plan already contains the entries it was copied from;
    // appending alone would double them.
    if (list.data()) list.data()->clear();
    for (int16_t i = 0; i < fPlan.count(); ++i) list.append(&fPlan.at<BuildListEntry>(i));
    // An empty plan leaves the builder with an empty list, but the rate, the result and the orders
    // are untouched.
    if (list.count() == 0) return;
    fResult = 1;
    fBuilder->build_rate = fRate;
    fBuilder->orderBuild();
}

int32_t MobileBuildMenu::rowAt(int32_t x, int32_t y) const {
    // Screen coordinates become window coordinates by subtracting the menu's position. Returns -1
    // when there is no list.
    return fBuildableSelector ? fBuildableSelector->typeAt(x - fX, y - fY) : -1;
}

// --- FactoryBuildMenu -------------------------------------------------------------------------

FactoryBuildMenu::FactoryBuildMenu(UNITINFO* builder) : AbstractBuildMenu(kFactoryMenuPicture, builder) {
    // The window is opened first, because the list rectangles and labels below need its draw
    // target.
    open(true);
    // Remembers what was under construction when the menu opened. buildTurns uses it to show the
    // remaining time, and commit uses it to see whether the first entry has changed.
    fCurrentType = builder ? builder->getCurrentBuildType() : -1;
    fBuildableUp = makeButton(kListUp);
    fBuildableDown = makeButton(kListDown);
    fPlanUp = makeButton(kPlanUp);
    fPlanDown = makeButton(kPlanDown);
    fDescription = makeButton(kDescriptionToggle);
    fDone = makeButton(kDoneButton);
    fCancel = makeButton(kCancelButton);
    fRate1 = makeButton(kRate1Button);
    fRate2 = makeButton(kRate2Button);
    fRate4 = makeButton(kRate4Button);
    fDelete = makeButton(kDeleteButton);
    fRepeat = makeButton(kRepeatToggle);
    fBuild = makeButton(kBuildButton);
    fontSet(kCaptionFont);
    captionButton(fBuild.get(), "Build");
    fBuildableSelector = std::make_unique<BuildUnitTypeSelector>(this, windowRect(*this, kFactoryList), fBuildable,
                                                                 builder, fBuildableUp.get(), fBuildableDown.get(),
                                                                 kRowStyleIcon);
    fKeyFocus = fBuildableSelector.get();
    fPlanSelector = std::make_unique<BuildPlanSelector>(this, windowRect(*this, kFactoryPlan), fPlan,
                                                        int16_t(builder ? builder->team : 0), fPlanUp.get(),
                                                        fPlanDown.get());
    // This sets just the place and size; draw grabs the background into it.
    fStats = ImageBuffer(int16_t(kStatsArea.left), int16_t(kStatsArea.top), int16_t(kStatsArea.right - kStatsArea.left),
                         int16_t(kStatsArea.bottom - kStatsArea.top));
    drawOutlinedLabel(*this, kFactoryTitle);
    fontSet(kCaptionFont);
    for (const OutlinedLabel& label : kFactoryLabels) drawOutlinedLabel(*this, label);
    fontSet(kCaptionFont);
}

FactoryBuildMenu::~FactoryBuildMenu() {
    fPlanSelector.reset();
    fBuildableSelector.reset();
}

void FactoryBuildMenu::draw() {
    for (Button* toggle : {fRepeat.get(), fDescription.get()}) {
        toggle->setFlags(kToggle);
        toggle->setSound(kSoundRow);
    }
    // A toggle sends its On code when it goes down and its Off code when it comes up.
    fRepeat->setCodes(kCodeRepeatOn, kCodeRepeatOff);
    fDescription->setCodes(kCodeDescriptionOn, kCodeDescriptionOff);
    fPlanUp->setSound(kSoundRow);
    fPlanDown->setSound(kSoundRow);
    fBuild->setSound(kSoundClick);
    fDelete->setSound(kSoundClick);
    for (Button* b : {fDelete.get(), fBuild.get(), fRepeat.get(), fDescription.get()}) b->create(fLibraryWindow);
    // The toggles are given their starting state here, after they have been created in the window.
    if (fBuilder && fBuilder->repeat_build) fRepeat->setPressed(true);
    if (gShowDescription) fDescription->setPressed(true);
    DrawTarget own;
    getDrawTarget(&own);
    // Has to precede the base draw, which ends in drawDetails and so would already have written
    // statistics over this background.
    fStats.grab(own);
    AbstractBuildMenu::draw();
    // With a plan present, the details of its selected row replace those the base draw has just
    // shown for the buildable list.
    if (fPlan.count() > 0) drawDetails(selectedOf(fPlanSelector.get()));
}

bool FactoryBuildMenu::handleKey(int32_t code) {
    // The base does the same, but the codes handled in this switch return before reaching it.
    if (code >= 1 && code <= kLastPlainKey) fSoundGuard = 0;
    switch (code) {
    case kKeyAltP:
        if (!gGamePaused) PauseGame(gLocalTeam);
        return true;
    case kCodeRepeatOn:
    case kCodeRepeatOff:
        fRepeat->playSound();
        // Goes straight to the builder rather than waiting for commit, so cancelling the menu does
        // not undo it.
        if (fBuilder) fBuilder->repeat_build = code == kCodeRepeatOn ? 1 : 0;
        return true;
    case kCodeDescriptionOn:
    case kCodeDescriptionOff:
        fDescription->playSound();
        // The setting is global, so the next factory menu opens with the same choice.
        gShowDescription = code == kCodeDescriptionOn ? 1 : 0;
        drawDetails(selectedOf(fBuildableSelector.get()));
        return true;
    default: return AbstractBuildMenu::handleKey(code);
    }
}

void FactoryBuildMenu::addSelected() {
    const int32_t type = selectedOf(fBuildableSelector.get());
    if (type == -1 || !fPlanSelector) return;
    // After the entry the selected row shows (rows skip forbidden plan entries).
    const int16_t row = fPlanSelector->count() == 0 ? 0 : int16_t(fPlanSelector->selected() + 1);
    // Row numbers and plan indices differ when entries are hidden. With three entries of which the
    // second is forbidden, the rows show entries 0 and 2; if row 1 is selected, the new entry goes
    // to plan index 3 and its row to 2. With no rows at all, the entry goes to the end of the
    // plan, after any hidden ones.
    const int16_t entryIndex = fPlanSelector->count() == 0
                                   ? fPlan.count()
                                   : int16_t(fPlanSelector->planIndexOf(fPlanSelector->selected()) + 1);
    const BuildListEntry entry{type, 0};
    fPlan.insertAt(&entry, entryIndex);
    fPlanSelector->insertAt(type, row);
}

bool FactoryBuildMenu::onUnitTypeSelected(UnitTypeSelector* selector, uint8_t repeat) {
    if (!selector || (selector != fBuildableSelector.get() && selector != fPlanSelector.get())) return false;
    // The list last clicked becomes the first to receive keys. Unlike the base version, any
    // nonzero repeat counts here as the second click that adds or removes.
    fKeyFocus = selector;
    if (selector == fBuildableSelector.get()) {
        if (repeat)
            addSelected();
        else
            drawDetails(selector->selectedType());
    } else if (repeat) {
        removeFromPlan();
    } else {
        drawDetails(selector->selectedType());
    }
    return true;
}

int16_t FactoryBuildMenu::buildTurns(int32_t type) {
    // The type already under construction shows its remaining time, but just while the selected
    // row is the plan's very first entry; a later entry of the same type would start from scratch
    // and shows the full time. The division rounds up, so one tick left still counts as a turn.
    if (fBuilder && type == fCurrentType && fPlanSelector && fPlanSelector->selected() == 0 &&
        fPlanSelector->planIndexOf(0) == 0)
        return int16_t((fBuilder->build_time + kTicksPerTurn - 1) / kTicksPerTurn);
    return GetBuildTurns(type, fBuilder ? fBuilder->team : 0);
}

void FactoryBuildMenu::drawDetails(int32_t type) {
    if (type == -1 || !fBuilder) return;
    DrawTarget own;
    getDrawTarget(&own);
    if (!own.pixels) return;
    // The draw target's right and bottom edges are inclusive here, whereas kPictureArea's are
    // exclusive.
    const DrawTarget area = windowRect(*this, Rect{kPictureArea.left, kPictureArea.top, kPictureArea.right - 1,
                                                   kPictureArea.bottom - 1});
    const int32_t w = kPictureArea.right - kPictureArea.left, h = kPictureArea.bottom - kPictureArea.top;
    const bool drawn = IsValidUnitType(type) && area.pixels &&
                       DrawImageResource(gUnitTypes[type].portraitId, &area, own.pitch, false, 0, 0);
    if (area.pixels) {
        for (int32_t y = 0; y < h; ++y) {
            Pixel* row = area.pixels + ptrdiff_t(y) * own.pitch;
            for (int32_t x = 0; x < w; ++x) {
                // Without a portrait the area is blacked out, so the previous type's picture does
                // not remain. With the description on, the picture is dimmed to half to keep the
                // text readable; the mask drops bits that the shift moves from one colour
                // component into the next.
                if (!drawn)
                    row[x] = 0;
                else if (gShowDescription)
                    row[x] = Pixel((row[x] >> 1) & gHalfBrightMask);
            }
        }
    }
    // Puts back the plain background, since the statistics of the previous type are still there.
    fStats.draw(own);
    DrawUnitTypeStatsAt(own, kStatsArea.left, kStatsArea.top, kStatsArea.right - kStatsArea.left, type, fBuilder->team,
                        teamValues(fBuilder->team, type));
    if (gShowDescription && IsValidUnitType(type)) {
        fontSet(kSmallFont);
        DrawTextInBox(own.pixels, own.pitch, gUnitTypes[type].description, kDescriptionBox.left, kDescriptionBox.top,
                      kDescriptionBox.right - kDescriptionBox.left, kDescriptionBox.bottom - kDescriptionBox.top,
                      listTextColour(), false, false);
    }
    // Comes last because the base version also refreshes the window, which brings everything drawn
    // above to the screen.
    AbstractBuildMenu::drawDetails(type);
}

void FactoryBuildMenu::commit() {
    fClose = 1;
    if (!fBuilder) return;
    SmartArray list = fBuilder->getBuildList();
    if (list.data()) list.data()->clear();
    for (int16_t i = 0; i < fPlan.count(); ++i) list.append(&fPlan.at<BuildListEntry>(i));
    if (list.count() > 0) {
        fResult = 1;
        fBuilder->build_rate = fRate;
        const int32_t head = list.at<BuildListEntry>(0).type;
        // Progress belongs to the old type, so a different first entry must not inherit it.
        if (head != fCurrentType) fBuilder->build_time = 0;
        const int rate = std::max<int>(1, fRate);
        // Rounds up to whole turns: 7 turns at rate 2 give (7 + 1) / 2 = 4. The minimum rate of 1
        // prevents a division by zero.
        const int turns = (buildTurns(head) + rate - 1) / rate;
        const int number = IsValidUnitType(head) ? gTeams[fBuilder->team].next_unit_number[head] : 0;
        char text[160];
        std::snprintf(text, sizeof text,
                      turns == 1 ? "%s %i will be available in %i turn." : "%s %i will be available in %i turns.",
                      IsValidUnitType(head) ? gUnitTypes[head].singularName : "", number, turns);
        LogAndShowMessage(text, 1, fBuilder, PackSquare(fBuilder->grid_x, fBuilder->grid_y));
        fBuilder->orderBuild();
        return;
    }
    // From here on the plan is empty, so a running build is stopped. The result stays unset, and
    // the stored rate is not changed.
    if (fBuilder->orders == ORDER_BUILD) {
        const int top = fBuilder->prior_orders.count() - 1;
        // Drops the last of the prior orders before the halt is issued; with none stored, top is
        // -1 and nothing is removed.
        if (top >= 0) fBuilder->prior_orders.removeAt(top);
        fBuilder->issueOrders(ORDER_HALT_BUILD, STATE_STOP_BUILD);
    } else if (fBuilder->orders == ORDER_HALT_BUILD || fBuilder->orders == ORDER_BUILD_WAITING) {
        // A builder already halted or waiting keeps its orders and is merely put into the stop
        // state.
        fBuilder->reissueOrders(fBuilder->orders, STATE_STOP_BUILD);
    }
}

// --- Entry points ---------------------------------------------------------------------------

uint8_t RunBuildMenu(AbstractBuildMenu* menu) {
    if (!menu) return 0;
    menu->startRun();
    {
        ModalLoop loop(kModalBuildMenu);
        while (!menu->closing()) {
            int32_t code = loop.poll();
            // Overrides whatever was pressed, so a menu whose builder is lost closes without
            // committing, even if Enter arrived in the same pass.
            if (builderLost(menu->builder())) code = kKeyEsc;
            if (code > 0) menu->handleKey(code);
            loop.keepAlive();
            if (code == kInputNone) sysSleep(kIdleWaitMs);  // wait for input on the clock, not spinning
        }
    }
    RefreshTurnPanel(menu->builder());
    GameTick(1);
    // Discards clicks left over from the menu, so that they do not act on what lies beneath it.
    ClearMouseEvents();
    return menu->result();
}

bool IsBuildMenuOpen() { return gMobileBuildMenu != nullptr; }

void AddSelectedToBuildPlan() {
    if (gMobileBuildMenu) gMobileBuildMenu->addSelected();
}

int32_t BuildMenuTypeAt(int32_t x, int32_t y) { return gMobileBuildMenu ? gMobileBuildMenu->rowAt(x, y) : -1; }

// Stationary units get the factory menu, and the call returns after it closes, true if it
// committed a plan with entries. Other units get the side menu, which stays open after the call;
// false then says nothing about its outcome.
bool OpenBuildMenu(UNITINFO* unit) {
    if (!unit) return false;
    if (unit->flags & kStationary) {
        FactoryBuildMenu menu(unit);
        menu.draw();
        return RunBuildMenu(&menu) != 0;
    }
    // The old menu must go before the new one is built: its destructor clears layout region 2,
    // which the new constructor fills in.
    delete gMobileBuildMenu;
    gMobileBuildMenu = new MobileBuildMenu(unit);
    gMobileBuildMenu->draw();
    return false;
}
