/** @file button.h The game's button: one library button with its four state pictures (up,
 *  down, and both when disabled), its press and release codes or release handler, and the
 *  sound it plays when pressed. Pictures are made and captioned before create hands them to
 *  the library; replaced later, the library is handed the new ones. Main thread; the
 *  library runs the press and release callbacks inside inputPoll. */
#pragma once
#include <cstdint>
#include <memory>

#include "VRK/pixel.h"
#include "core/colortables.h"
#include "ui/drawtarget.h"
#include "ui/imagebuffer.h"

struct RlePicture;

/** A press or release handler: (library button id, the value given for it). */
using ButtonHandler = void (*)(int32_t libraryId, int32_t value);

/** Offset of a push button's press code above its release code: a menu sounds the button
 *  on the press code and acts on the release code. */
constexpr int32_t kPressCodeBase = 0x7000;

class Button {
public:
    /** A button of the rectangle without pictures; codes and sound -1, enabled. */
    Button(int16_t x, int16_t y, int16_t w, int16_t h);
    /** The up picture at (x, y) (negative: the picture's own offset) sets the button's place
     *  and size, the down picture lies there too. Without an up picture the button is 0 x 0
     *  without pictures, and create refuses it. */
    Button(int32_t upId, int32_t downId, int16_t x, int16_t y);
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;
    /** Deletes the library button, then the pictures. */
    virtual ~Button();

    /** Replace one picture with a picture resource at the button's place. */
    void loadDownImage(int32_t id);
    void loadDisabledImage(int32_t id);
    void loadDisabledDownImage(int32_t id);
    /** The disabled-up picture becomes the button's rectangle of a run-length picture. */
    void scaleDisabledImage(const RlePicture& picture);
    /** The picture becomes a button-sized copy of width x height pixels (pitch = width). */
    void setUpPixels(const Pixel* pixels);
    void setDownPixels(const Pixel* pixels);
    /** Both disabled pictures become the target's pixels under the button. */
    void makeDisabledImagesFrom(const DrawTarget& target);
    /** Both disabled pictures become button-sized and all 0. */
    void clearDisabledImages();
    /** Every picture is laid over the window's pixels under the button (its first pixel is
     *  its colour key). */
    void blendOverBackground(int32_t libraryWindow);
    /** The picture resource, keyed, into the up picture at (x, y) and the down picture one
     *  pixel lower. */
    void drawIcon(int32_t pictureId, int32_t x, int32_t y);
    /** drawCaptionInRect in (0, 0, width - marginX, height - marginY). */
    void drawCaption(const char* text, int32_t marginX, int32_t marginY, const CaptionColors& up,
                     const CaptionColors& down, const CaptionColors& disabledUp, const CaptionColors& disabledDown);
    /** One bevelled line centred across the rectangle and centred down in it in the up
     *  pictures, one pixel lower in the down pictures; missing pictures are skipped. */
    void drawCaptionInRect(const char* text, const Rect& rect, const CaptionColors& up, const CaptionColors& down,
                           const CaptionColors& disabledUp, const CaptionColors& disabledDown);
    /** Word-wrapped bevelled text centred in (width - marginX) x (height - marginY); the
     *  down pictures one pixel lower. */
    void drawOutlinedCaption(const char* text, int32_t marginX, int32_t marginY, const CaptionColors& up,
                             const CaptionColors& down, const CaptionColors& disabledUp,
                             const CaptionColors& disabledDown);
    /** The release handler and the value it receives (kept in the release-code field). */
    void setReleaseHandler(ButtonHandler handler, int32_t value);

    /** Makes the library button on the window (see the module's source for the steps); its
     *  id, or -1 when refused. */
    int32_t create(int32_t libraryWindow);
    /** Enables or disables the button, showing its normal or disabled pictures; without a
     *  library button only the flag changes. */
    void setEnabled(bool on, bool redraw);
    /** Disables it; the library's disabled pictures are set only when redraw is true. */
    void disable(bool redraw);
    /** A toggle's down state, without delivering a code. */
    void setPressed(bool on);
    /** Plays the button's sound (-1 plays nothing). */
    void playSound() const;

    const Pixel* upPixels() const;
    const Pixel* downPixels() const;
    /** The disabled pictures' pixels, else the normal ones'. */
    const Pixel* disabledUpPixels() const;
    const Pixel* disabledDownPixels() const;
    Rect getRect() const { return Rect{fX, fY, fX + fWidth, fY + fHeight}; }

    void setCodes(int32_t pressCode, int32_t releaseCode) {
        fPressCode = pressCode;
        fReleaseCode = releaseCode;
    }
    void setSound(int32_t sound) { fSound = sound; }
    void setFlags(uint32_t flags) { fFlags = flags; }
    int32_t libraryId() const { return fLibraryId; }
    int32_t pressCode() const { return fPressCode; }
    int32_t releaseCode() const { return fReleaseCode; }
    int32_t sound() const { return fSound; }
    uint32_t flags() const { return fFlags; }
    bool enabled() const { return fEnabled; }
    bool pressed() const { return fPressed; }
    const ImageBuffer* picture(int which) const;

    /** The library's callbacks: the code is the Button's handle. */
    static void onPress(int32_t libraryId, int32_t handle);
    static void onRelease(int32_t libraryId, int32_t handle);
    /** The Button of a handle, or null when it is gone. */
    static Button* fromHandle(int32_t handle);
    int32_t handle() const { return fHandle; }

    /** Hands the library the current pictures again and draws the button with them (a
     *  picture whose pixels changed while the button is on the screen). */
    void redrawPictures() { handImages(!fEnabled, true, !fEnabled); }

    /** The pictures, by index. */
    enum Picture { kUp = 0, kDown = 1, kDisabledUp = 2, kDisabledDown = 3, kPictureCount = 4 };

private:
    void replace(int which, std::unique_ptr<ImageBuffer> picture);
    std::unique_ptr<ImageBuffer> loaded(int32_t id) const;
    std::unique_ptr<ImageBuffer> copied(const Pixel* pixels) const;
    /** The library button when it is still this Button's (its window, place and pictures
     *  as last handed); 0 otherwise. */
    int32_t ownLibraryButton() const;
    /** Hands the library the pictures of the current state. */
    void handImages(bool disabledState, bool redraw, bool disabledToo);
    /** Hands the library the current pictures again after one changed. */
    void refreshLibraryImages();
    bool hasHandler() const { return fPressHandler || fReleaseHandler; }

    int32_t fLibraryId = 0;
    int16_t fX = 0;
    int16_t fY = 0;
    int16_t fWidth = 0;
    int16_t fHeight = 0;
    std::unique_ptr<ImageBuffer> fPictures[kPictureCount];
    int32_t fPressCode = -1;
    int32_t fReleaseCode = -1;
    uint32_t fFlags = 0;
    bool fEnabled = true;
    ButtonHandler fPressHandler = nullptr;
    ButtonHandler fReleaseHandler = nullptr;
    int32_t fWindow = 0;
    int32_t fSound = -1;
    bool fPressed = false;
    int32_t fHandle = 0;
    const Pixel* fHandedUp = nullptr;  // the up image the library was last given
};
