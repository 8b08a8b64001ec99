/** @file window.h The base of every in-game window, menu and dialog, and the notifications
 *  its widgets send it. A Window is constructed (its rectangle fixed, usually from its
 *  background picture), opened (the library window made and the background drawn), filled
 *  with Buttons, run by its owner and destroyed (its library window and buttons with it).
 *  Main thread. */
#pragma once
#include <cstdint>

#include "ui/drawtarget.h"

/** A notification from a widget to its window. Each Event class has one type id, taken
 *  from gNextEventTypeId the first time the class asks for it; windows tell events apart
 *  by comparing the id values. Ids are distinct within a run and never saved. */
class Event {
public:
    virtual ~Event() = default;
    /** The id of the event's class. */
    virtual const uint16_t* typeId() const = 0;
};
/** The next event type id to give (starts at 0). */
extern uint16_t gNextEventTypeId;
/** The type id of an Event class E, given on its first use. */
template <class E>
const uint16_t* EventTypeId() {
    static const uint16_t id = gNextEventTypeId++;
    return &id;
}

/** The target of a library window's whole buffer (empty for an unknown id). */
DrawTarget LibraryWindowTarget(int32_t libraryWindow);

/** Window flags the dialogs pass to the library (a modal window). */
constexpr uint32_t kDialogWindowFlags = 16;

class Window {
public:
    /** The picture's size, centred on the 640 x 480 screen (the position may be negative
     *  for a picture larger than the screen); the picture is its background. */
    explicit Window(int32_t imageId);
    /** The picture's size, centred in a region of the current layout. */
    Window(int32_t imageId, int region);
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    /** Deletes the library window (and the library's buttons on it). */
    virtual ~Window();
    /** True when the window used the event; the base uses none. */
    virtual bool handleEvent(const Event& event);

    /** Sets the position before the window is opened. */
    void moveTo(int16_t x, int16_t y) {
        fX = x;
        fY = y;
    }
    /** Creates the library window and draws the background picture at its own position,
     *  refreshing the screen when asked. The id is -1 when the library refused. */
    void open(bool refresh);
    /** (0, 0, width, height), pitch width, the library window and its pixels. */
    void getDrawTarget(DrawTarget* out) const;

    int32_t libraryWindow() const { return fLibraryWindow; }
    int16_t x() const { return fX; }
    int16_t y() const { return fY; }
    int16_t width() const { return fWidth; }
    int16_t height() const { return fHeight; }
    uint32_t flags() const { return fFlags; }
    void setFlags(uint32_t flags) { fFlags = flags; }
    int32_t background() const { return fBackground; }

protected:
    int32_t fLibraryWindow = 0;
    int16_t fX = 0;
    int16_t fY = 0;
    int16_t fWidth = 0;
    int16_t fHeight = 0;
    uint32_t fFlags = 0;
    int32_t fBackground = -1;
};
