/** @file placeholders.h User-interface operations that the game session calls and that have
 *  no header of their own yet (the control panel's and the message box's work completes
 *  them); ui/placeholders.cpp holds their least forms. Main thread. */
#pragma once
#include <cstdint>

/** Writes a text into a control-panel info field (3 the turn number, 4 the turn time). */
void DrawPanelInfoText(int field, const char* text, uint32_t colour, int font);
/** The End Turn toggle of the team shown released or pressed. */
void PressPanelToggle(int team, bool pressed);
/** Shows or hides the control panel. */
void ShowControlPanel(bool shown);
/** Hides every panel window. */
void HideAllPanelWindows();
/** Releases the control panel's pictures and buttons at the end of a game. */
void ReleaseControlPanel();
/** Copies the 112 x 112 minimap image into panel window 12 and shows it. */
void ShowMinimapInPanel();
/** Draws the version banner into the target (the loading screen). */
struct DrawTarget;
void DrawVersionBanner(const DrawTarget* target);
/** Disables the control panel's unit-name button and closes its entry field. */
void DisableUnitNameButton();

// The unit-type selectors, the build menus' description switch and the values panel, in
// least forms: enough for the purchase menu to list, select, buy and sell. The selectors
// keep their list logic here; their drawing is the program's least form (rows of names).
#include "core/arrays.h"
#include "ui/drawtarget.h"
#include "ui/window.h"

class Button;
class UnitTypeSelector;

/** A selector's notice to its owner window: the selection changed (repeat 0) or the
 *  selected row was clicked again (repeat 1). */
class EventUnitSelect : public Event {
public:
    EventUnitSelect(UnitTypeSelector* from, uint8_t again) : selector(from), repeat(again) {}
    const uint16_t* typeId() const override { return EventTypeId<EventUnitSelect>(); }
    UnitTypeSelector* selector;
    uint8_t repeat;
};

/** A column of unit-type rows in a rectangle of its owner window, with a selection moved by
 *  the up and down arrow keys; the list entries begin with a 32-bit unit type. */
class UnitTypeSelector {
public:
    static constexpr int32_t kRowHeight = 32;
    static constexpr int32_t kKeyUp = 328;
    static constexpr int32_t kKeyDown = 336;
    static constexpr int32_t kSoundRow = 3265;

    /** Shares the list; the arrow buttons (may be null) stay the caller's. */
    UnitTypeSelector(Window* owner, const DrawTarget& rect, const SmartArray& list, int16_t team, Button* up,
                     Button* down, int32_t rowStyle);
    UnitTypeSelector(const UnitTypeSelector&) = delete;
    UnitTypeSelector& operator=(const UnitTypeSelector&) = delete;
    virtual ~UnitTypeSelector();

    /** Inserts the type at min(index, length), selects it, tells the owner and redraws. */
    virtual void insertAt(int32_t type, int16_t index);
    void append(int32_t type) { insertAt(type, count()); }
    /** Removes the selected entry (the selection clamped), tells the owner and redraws. */
    virtual void removeSelected();
    /** The up and down arrow keys move the selection: true for them, false otherwise. */
    virtual bool handleKey(int32_t code);
    /** Draws the visible rows and refreshes the rectangle. */
    virtual void drawRows();

    /** The selected entry's type, -1 for an empty list. */
    int32_t selectedType() const { return typeAt(fSelected); }
    /** Shares a new list; the selected type kept when the new list holds it (no notice),
     *  else the first entry selected and the owner told. */
    void setList(const SmartArray& list);
    int16_t selected() const { return fSelected; }
    int16_t count() const { return fList.count(); }
    int32_t typeAt(int index) const {
        return index >= 0 && index < count() ? fList.at<int32_t>(index) : -1;
    }
    int32_t rowStyle() const { return fRowStyle; }

protected:
    void notify(uint8_t repeat);
    void showSelection();

    Window* fOwner;
    DrawTarget fRect;
    SmartArray fList;
    int16_t fTeam;
    int16_t fFirstRow = 0;
    int16_t fSelected = 0;
    int16_t fVisibleRows = 0;
    Button* fUp;
    Button* fDown;
    int32_t fRowStyle;
};

class CargoMenu;
/** The purchased list: rows of names with their running numbers; removing from an empty
 *  list does nothing. */
class CargoSelector : public UnitTypeSelector {
public:
    CargoSelector(CargoMenu* menu, Window* owner, const DrawTarget& rect, const SmartArray& list, int16_t team,
                  Button* up, Button* down)
        : UnitTypeSelector(owner, rect, list, team, up, down, kCargoRowStyle), fMenu(menu) {}
    void removeSelected() override {
        if (count() > 0) UnitTypeSelector::removeSelected();
    }
    static constexpr int32_t kCargoRowStyle = 2;

private:
    CargoMenu* fMenu;
};

/** The list of types for sale: rows of names with their costs. */
class PurchaseTypeSelector : public UnitTypeSelector {
public:
    PurchaseTypeSelector(Window* owner, const DrawTarget& rect, const SmartArray& list, int16_t team, Button* up,
                         Button* down)
        : UnitTypeSelector(owner, rect, list, team, up, down, kPurchaseRowStyle) {}
    static constexpr int32_t kPurchaseRowStyle = 3;
};

/** The menus show the type's description over its picture (build menus' switch). */
extern uint8_t gShowDescription;
struct UnitValues;
/** Draws a type's values (current: the given ones) for the team into a panel width pixels
 *  wide. */
void DrawUnitTypeStats(Pixel* pixels, int32_t pitch, int32_t width, int32_t unitType, int team,
                       const UnitValues* current);

// The selectors' list logic, shared by the program's least form and the tests' fake.
void PlayEffectSound(int32_t id);

inline void UnitTypeSelector::notify(uint8_t repeat) {
    if (fOwner) fOwner->handleEvent(EventUnitSelect(this, repeat));
}

inline void UnitTypeSelector::showSelection() {
    if (fFirstRow > fSelected) fFirstRow = fSelected;
    if (fFirstRow + fVisibleRows <= fSelected) fFirstRow = int16_t(fSelected - fVisibleRows + 1);
    if (fFirstRow + fVisibleRows > count()) fFirstRow = int16_t(count() - fVisibleRows);
    if (fFirstRow < 0) fFirstRow = 0;
}

inline void UnitTypeSelector::insertAt(int32_t type, int16_t index) {
    const int16_t at = index < 0 || index > count() ? count() : index;
    if (!fList.insertAt(&type, at)) return;
    fSelected = at;
    PlayEffectSound(kSoundRow);
    notify(0);
    showSelection();
    drawRows();
}

inline void UnitTypeSelector::removeSelected() {
    if (count() == 0 || !fList.data()) return;
    fList.data()->removeAt(fSelected);
    if (fSelected > count() - 1) fSelected = int16_t(count() > 0 ? count() - 1 : 0);
    PlayEffectSound(kSoundRow);
    notify(0);
    showSelection();
    drawRows();
}

inline bool UnitTypeSelector::handleKey(int32_t code) {
    if (code != kKeyUp && code != kKeyDown) return false;
    if (code == kKeyUp && fSelected > 0) {
        --fSelected;
    } else if (code == kKeyDown && fSelected < count() - 1) {
        ++fSelected;
    } else {
        return true;
    }
    showSelection();
    drawRows();
    PlayEffectSound(kSoundRow);
    notify(0);
    return true;
}

inline void UnitTypeSelector::setList(const SmartArray& list) {
    const int32_t remembered = selectedType();
    fList = list;
    fSelected = 0;
    for (int16_t i = 0; i < count(); ++i)
        if (typeAt(i) == remembered) {
            fSelected = i;
            break;
        }
    showSelection();
    drawRows();
    if (count() > 0 && selectedType() == remembered) return;
    PlayEffectSound(kSoundRow);
    notify(0);
}
