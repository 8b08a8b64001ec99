/** @file scrollbar.h The value bar of a window: a track filled with a picture from the
 *  minimum up to the position, two step buttons that the owner window creates with the
 *  bar's increase and decrease codes, a thumb button over the whole track that sets the
 *  value where it is clicked, and an optional label showing the value times a multiplier.
 *  Every accepted change plays sound 3265, redraws the bar and reaches the owner as an
 *  EventScrollbarChange. LimitedScrollbar keeps the value between a lower and an upper
 *  limit inside the range (the world loader's progress bar is one). Main thread. */
#pragma once
#include <cstdint>
#include <memory>

#include "ui/button.h"
#include "ui/drawtarget.h"
#include "ui/imagebuffer.h"
#include "ui/window.h"

/** The sound of an accepted change. */
constexpr int32_t kScrollbarSound = 3265;

class Scrollbar {
public:
    /** A bar over the track rectangle of the owner (right and bottom exclusive), with the
     *  label rectangle when the multiplier is not 0, filled from the picture resource.
     *  Codes below 0 are none. Maximum, minimum and position 0. */
    Scrollbar(Window& owner, const Rect& track, const Rect& label, int32_t fillImage, int32_t increaseCode,
              int32_t decreaseCode, int32_t thumbCode, int16_t labelMultiplier, bool vertical);
    Scrollbar(const Scrollbar&) = delete;
    Scrollbar& operator=(const Scrollbar&) = delete;
    virtual ~Scrollbar();

    /** Set the fields; nothing is redrawn. */
    void setPosition(int16_t value) { fPosition = value; }
    void setMaximum(int16_t value) { fMaximum = value; }
    /** Grabs the owner's pixels under the label (when there is one) and under the track as
     *  the bar's background, then creates the thumb button on the owner's window. */
    virtual void draw();
    /** The saved background back, the fill up to the position, the label text, and the
     *  track and label refreshed on the screen. */
    virtual void drawThumb();
    /** True when the code is one of the bar's (see the source for each code's step). */
    virtual bool handleButton(int32_t code);

    int16_t position() const { return fPosition; }
    int16_t maximum() const { return fMaximum; }
    int16_t minimum() const { return fMinimum; }
    bool vertical() const { return fVertical; }
    const Rect& track() const { return fTrack; }
    const Button* thumb() const { return fThumb.get(); }
    /** The track's length along the bar (height when vertical, else width). */
    int32_t trackLength() const;
    /** Pixels of the track filled at the position: 0 for an empty range, at most the
     *  track's length. */
    int32_t fillLength() const;

protected:
    /** The position a thumb click at the pointer gives, clamped to minimum and maximum;
     *  the position itself for an empty range or a track of length 0. */
    int32_t thumbPosition() const;
    /** Sound, redraw and the event with the previous position to the owner. */
    void announce(int16_t previous);
    bool isCode(int32_t code, int32_t own) const { return own >= 0 && code == own; }

    Window& fOwner;
    Rect fTrack;
    Rect fLabel;
    ImageBuffer fTrackPicture;
    ImageBuffer fLabelPicture;
    int32_t fFillImage;
    int32_t fIncreaseCode;
    int32_t fDecreaseCode;
    int32_t fThumbCode;
    std::unique_ptr<Button> fThumb;
    int16_t fMaximum = 0;
    int16_t fMinimum = 0;
    int16_t fPosition = 0;
    int16_t fLabelMultiplier;
    bool fVertical;
};

/** A Scrollbar whose steps and thumb keep between a lower and an upper limit. */
class LimitedScrollbar : public Scrollbar {
public:
    /** The limits at construction: upper 0, lower -28672. */
    static constexpr int16_t kInitialUpperLimit = 0;
    static constexpr int16_t kInitialLowerLimit = -28672;

    LimitedScrollbar(Window& owner, const Rect& track, const Rect& label, int32_t fillImage, int32_t increaseCode,
                     int32_t decreaseCode, int32_t thumbCode, int16_t labelMultiplier, bool vertical);
    /** The increase code is consumed without a change at or above the upper limit, the
     *  decrease code at or below the lower limit; the thumb's position is also clamped to
     *  the limits. */
    bool handleButton(int32_t code) override;

    void setUpperLimit(int16_t value) { fUpperLimit = value; }
    void setLowerLimit(int16_t value) { fLowerLimit = value; }
    int16_t upperLimit() const { return fUpperLimit; }
    int16_t lowerLimit() const { return fLowerLimit; }

private:
    int16_t fUpperLimit = kInitialUpperLimit;
    int16_t fLowerLimit = kInitialLowerLimit;
};

/** A bar's value changed: the bar and its position before the change. */
class EventScrollbarChange : public Event {
public:
    EventScrollbarChange(Scrollbar* bar, int16_t previous) : scrollbar(bar), previousPosition(previous) {}
    const uint16_t* typeId() const override { return EventTypeId<EventScrollbarChange>(); }

    Scrollbar* scrollbar;
    int16_t previousPosition;
};
