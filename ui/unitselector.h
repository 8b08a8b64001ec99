/** @file unitselector.h The scrolling unit-type list of the in-game menus: a column of rows in
 *  a rectangle of its owner window, each showing one unit type, with the two arrow buttons
 *  beside it; a selection moved by clicks, the arrow keys and an animated page scroll; every
 *  change of selection told to the owner as an EventUnitSelect. The build menus, the
 *  transport placement menu and the cargo and purchase menus build them after their window
 *  is open and delete them before their buttons. Main thread. */
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/arrays.h"
#include "ui/button.h"
#include "ui/drawtarget.h"
#include "ui/imagebuffer.h"
#include "ui/window.h"
#include "VRK/keycodes.h"

class UNITINFO;
class UnitTypeSelector;

/** A selector's notice to its owner: the selection changed (repeat 0) or the selected row
 *  was clicked again (repeat 1). */
class EventUnitSelect : public Event {
public:
    EventUnitSelect(UnitTypeSelector* from, uint8_t again) : selector(from), repeat(again) {}
    const uint16_t* typeId() const override { return EventTypeId<EventUnitSelect>(); }
    UnitTypeSelector* selector;
    uint8_t repeat;
};

/** The invisible button over one visible row; its release selects the row. */
class UnitSelectButton : public Button {
public:
    UnitSelectButton(UnitTypeSelector* owner, int16_t rowNumber, int16_t x, int16_t y, int16_t w, int16_t h);
    UnitTypeSelector* selector;
    int16_t row;
};

/** Row styles: 0-3 a 32-pixel row of icon and name; 4 a 100 x 80 picture with name, cost
 *  and turns; 5 and 6 the picture with the name. */
constexpr int32_t kRowStyleIcon = 0;
constexpr int32_t kRowStyleCargo = 2;
constexpr int32_t kRowStylePlan = 3;
constexpr int32_t kRowStylePicture = 4;
constexpr int32_t kRowStylePictureName = 5;

class UnitTypeSelector {
public:
    static constexpr int32_t kRowHeight = 32;
    static constexpr int32_t kSoundRow = 3265;
    /** Each row of a page scroll lasts at least this long. */
    static constexpr uint32_t kPageStepMs = 20;

    /** Copies the rectangle and shares the list (entries begin with a 32-bit type); gives
     *  the arrow buttons (the caller's, either may be null) their sound and handlers and
     *  creates them on the rectangle's window; makes the row buttons; saves the background.
     *  Draws nothing. */
    UnitTypeSelector(Window* owner, const DrawTarget& rect, const SmartArray& list, int16_t team, Button* up,
                     Button* down, int32_t rowStyle);
    UnitTypeSelector(const UnitTypeSelector&) = delete;
    UnitTypeSelector& operator=(const UnitTypeSelector&) = delete;
    virtual ~UnitTypeSelector();

    /** Inserts the type at min(index, length), selects it, sounds, tells the owner (repeat
     *  0), brings it into view and redraws. */
    virtual void insertAt(int32_t type, int16_t index);
    void append(int32_t type) { insertAt(type, count()); }
    /** Removes the selected entry (nothing for an empty list), the selection clamped to the
     *  new last entry; sounds, tells the owner, brings into view, redraws. */
    virtual void removeSelected();
    /** The keys 328 and 336 move the selection, 329 and 337 scroll a page: true for them. */
    virtual bool handleKey(int32_t code);
    /** Draws the visible rows, the selection frame and the arrow states; refreshes. */
    virtual void drawRows();

    /** The selected entry's type, -1 for an empty list. */
    int32_t selectedType() const { return typeAt(int(fSelected)); }
    /** Shares a new list keeping the selected type when it holds it (no notice); else the
     *  first entry is selected and the owner told. */
    void setList(const SmartArray& list);
    /** The type and the entry index of the row under a point of the owner window; -1
     *  outside the rectangle (edges included) or past the last entry. */
    int32_t typeAt(int32_t x, int32_t y) const;
    int16_t rowAt(int32_t x, int32_t y) const;
    /** The type of entry index, -1 out of range. */
    int32_t typeAt(int index) const {
        return index >= 0 && index < count() ? fList.at<int32_t>(index) : -1;
    }
    /** Selects the entry (clamped to the list) and brings it into view; no notice, no
     *  redraw. */
    void select(int16_t index) {
        fSelected = index < 0 || count() == 0 ? 0 : index >= count() ? int16_t(count() - 1) : index;
        showSelection();
    }
    /** The animated page scroll (keys 329, 337 and the arrow buttons). */
    void pageUp();
    void pageDown();

    int16_t selected() const { return fSelected; }
    int16_t firstRow() const { return fFirstRow; }
    int16_t visibleRows() const { return fVisibleRows; }
    int16_t count() const { return fList.count(); }
    int32_t rowStyle() const { return fRowStyle; }
    int16_t team() const { return fTeam; }
    const SmartArray& list() const { return fList; }
    const DrawTarget& rect() const { return fRect; }
    Button* rowButton(int row) const { return row >= 0 && row < int(fRows.size()) ? fRows[size_t(row)].get() : nullptr; }

    /** Handlers of the row buttons (value: the row button's handle) and the arrows (value:
     *  the selector's handle). */
    static void onRowReleased(int32_t libraryId, int32_t value);
    static void onPageUp(int32_t libraryId, int32_t value);
    static void onPageDown(int32_t libraryId, int32_t value);

protected:
    /** Tells the owner; sounds first when asked. */
    void notify(uint8_t repeat);
    /** Brings the selection into view. */
    void showSelection();
    /** The base redraw's steps. */
    void restoreBackground();
    void drawSelectionFrame(int32_t left, int32_t right, int32_t thickness);
    void updateArrows();
    void refresh(int32_t left, int32_t right);
    void scrollBy(int16_t rows, int16_t direction);

    Window* fOwner;
    DrawTarget fRect;
    SmartArray fList;
    int16_t fTeam;
    int16_t fFirstRow = 0;
    int16_t fSelected = 0;
    int16_t fVisibleRows = 0;
    int16_t fKnownLength = 0;
    int16_t fColumnWidth = 32;
    int16_t fRowHeight = 32;
    ImageBuffer fBackground;
    Button* fUp;
    Button* fDown;
    std::vector<std::unique_ptr<UnitSelectButton>> fRows;
    int32_t fRowStyle;
    int32_t fHandle = 0;
};

/** The list of a builder: in rows of styles 0-3 also the builder team's turns per type in a
 *  20-pixel column at x 125. */
class BuildUnitTypeSelector : public UnitTypeSelector {
public:
    BuildUnitTypeSelector(Window* owner, const DrawTarget& rect, const SmartArray& list, UNITINFO* builder, Button* up,
                          Button* down, int32_t rowStyle);
    void drawRows() override;
    UNITINFO* builder() const { return fBuilder; }

private:
    ImageBuffer fColumn;
    UNITINFO* fBuilder;
};

/** A factory's build plan (entries of type, x and y): its rows are the plan's entries of
 *  types that may be built, in plan order; removing takes the shown entry out of the plan
 *  too. */
class BuildPlanSelector : public UnitTypeSelector {
public:
    BuildPlanSelector(Window* owner, const DrawTarget& rect, const SmartArray& plan, int16_t team, Button* up,
                      Button* down);
    void removeSelected() override;
    /** The plan index of a row (the plan's length for the row after the last). */
    int16_t planIndexOf(int16_t row) const;
    const SmartArray& plan() const { return fPlan; }

private:
    SmartArray fPlan;
};

class CargoMenu;
/** The purchased list: icon, name and running number per row ("Tank 1", "Tank 2"). */
class CargoSelector : public UnitTypeSelector {
public:
    static constexpr int32_t kCargoRowStyle = kRowStyleCargo;
    CargoSelector(CargoMenu* menu, Window* owner, const DrawTarget& rect, const SmartArray& list, int16_t team,
                  Button* up, Button* down);
    void insertAt(int32_t type, int16_t index) override;
    void removeSelected() override;
    void drawRows() override;
    CargoMenu* menu() const { return fMenu; }

private:
    CargoMenu* fMenu;
};

/** The types for sale: rows of style 3 with the buying team's cost in a column at x 128. */
class PurchaseTypeSelector : public UnitTypeSelector {
public:
    static constexpr int32_t kPurchaseRowStyle = kRowStylePlan;
    PurchaseTypeSelector(Window* owner, const DrawTarget& rect, const SmartArray& list, int16_t team, Button* up,
                         Button* down);
    void drawRows() override;

private:
    ImageBuffer fCostColumn;
};
