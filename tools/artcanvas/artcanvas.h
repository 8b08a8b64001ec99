/** @file artcanvas.h The canvases every data-set generator draws on: a cairo image surface
 *  (anti-aliased vector shapes, drawn in RGB), quantised into the game's palette through the
 *  palette's own RGB555-to-index table. Pixels painted in the team key colour become the
 *  palette index the unit drawing replaces with the team's colour; pixels less than half
 *  covered stay clear (index 0). Also the small helpers the generators share: resource
 *  names by id and the writing of a canvas as an image or a picture. Deterministic. */
#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/resourcewriter/resourcewriter.h"

/** A colour as 0xRRGGBB. */
using ArtRgb = uint32_t;
/** The team key: painted where the team's colour goes (entry 1 of the game's palette). */
constexpr ArtRgb kArtTeam = 0x000033;
/** The palette index the unit drawing fills with the team's colour. */
constexpr uint8_t kArtTeamIndex = 1;
/** The clear index of images and sprites. */
constexpr uint8_t kArtClearIndex = 0;

/** The game palette's index nearest to a colour (never the clear or the team index). */
uint8_t ArtNearestIndex(int red, int green, int blue);

using ArtPoints = std::vector<std::pair<double, double>>;

class ArtCanvas {
public:
    ArtCanvas(int width, int height);
    ~ArtCanvas();
    ArtCanvas(const ArtCanvas&) = delete;
    ArtCanvas& operator=(const ArtCanvas&) = delete;

    int width() const { return w_; }
    int height() const { return h_; }
    cairo_t* cr() const { return cr_; }

    /** Sets the source colour (alpha 0..1). */
    void colour(ArtRgb c, double alpha = 1.0) const;
    /** Fills the whole canvas with a colour (opaque). */
    void clear(ArtRgb c) const;
    /** Filled shapes, with an outline of the given width in `ink` when width > 0. */
    void rect(double x, double y, double w, double h, ArtRgb fill, double outline = 0, ArtRgb ink = 0x202020) const;
    void roundRect(double x, double y, double w, double h, double r, ArtRgb fill, double outline = 0,
                   ArtRgb ink = 0x202020) const;
    void ellipse(double cx, double cy, double rx, double ry, ArtRgb fill, double outline = 0,
                 ArtRgb ink = 0x202020) const;
    void circle(double cx, double cy, double r, ArtRgb fill, double outline = 0, ArtRgb ink = 0x202020) const {
        ellipse(cx, cy, r, r, fill, outline, ink);
    }
    void polygon(const ArtPoints& points, ArtRgb fill, double outline = 0, ArtRgb ink = 0x202020) const;
    /** A stroked line or open path. */
    void line(double x0, double y0, double x1, double y1, double width, ArtRgb c) const;
    void path(const ArtPoints& points, double width, ArtRgb c) const;

    /** The RGB of a pixel (tests and the contact sheet), and whether it is covered. */
    ArtRgb pixel(int x, int y, bool* covered = nullptr) const;
    /** The canvas in palette indices. With dither > 0 an ordered 4 x 4 dither of that many
     *  palette steps breaks up smooth shades (used for pictures and tiles). The team key
     *  becomes teamIndex (pictures outside the map show a fixed colour there). */
    Bytes indices(double dither = 0.0, uint8_t teamIndex = kArtTeamIndex) const;
    /** Sets one pixel, opaque (the contact sheet copies palette pictures in). */
    void setPixel(int x, int y, ArtRgb c);
    /** Writes the canvas as a PNG (the contact sheet, looking at the art). */
    bool writePng(const std::string& path) const;

private:
    int w_, h_;
    cairo_surface_t* surface_;
    cairo_t* cr_;
};

/** Palette index of a colour of the cube, each component 0 to 5. */
constexpr uint8_t ArtCube(int r, int g, int b) { return uint8_t((r * 6 + g) * 6 + b); }

struct Picture {
    int w, h;
    Bytes px;
    Picture(int width, int height, uint8_t fill) : w(width), h(height), px(size_t(width) * size_t(height), fill) {}
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    uint8_t at(int x, int y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
    void fill(int x, int y, int rw, int rh, uint8_t c) {
        for (int j = y; j < y + rh; ++j)
            for (int i = x; i < x + rw; ++i) set(i, j, c);
    }
    /** A bevel: light on the top and left, dark on the bottom and right (swapped when
     *  sunken), width pixels thick. */
    void bevel(int x, int y, int rw, int rh, int width, uint8_t light, uint8_t dark, bool sunken) {
        const uint8_t a = sunken ? dark : light, b = sunken ? light : dark;
        for (int k = 0; k < width; ++k) {
            for (int i = x + k; i < x + rw - k; ++i) set(i, y + k, a), set(i, y + rh - 1 - k, b);
            for (int j = y + k; j < y + rh - k; ++j) set(x + k, j, a), set(x + rw - 1 - k, j, b);
        }
    }
    /** Filled ellipse inside the rectangle. */
    void ellipse(int x, int y, int rw, int rh, uint8_t c) {
        const double cx = x + rw / 2.0, cy = y + rh / 2.0, rx = rw / 2.0, ry = rh / 2.0;
        for (int j = y; j < y + rh; ++j)
            for (int i = x; i < x + rw; ++i) {
                const double dx = (i + 0.5 - cx) / rx, dy = (j + 0.5 - cy) / ry;
                if (dx * dx + dy * dy <= 1.0) set(i, j, c);
            }
    }
};

/** Block lettering (5 x 7 capitals, digits and a little punctuation; small letters drawn as
 *  capitals): its width at a scale, and the text drawn with its top left at (x, y), each
 *  font pixel scale x scale, with a one-pixel shadow in `shadow` unless it is negative. */
int ArtLetteringWidth(const char* text, int scale);
void ArtLetter(Picture& p, const char* text, int x, int y, int scale, uint8_t colour, int shadow = -1);
/** ArtLetter centred on cx. */
void ArtLetterCentred(Picture& p, const char* text, int cx, int y, int scale, uint8_t colour, int shadow = -1);
/** The same lettering drawn on a canvas as bevelled blocks, each font pixel a cell of the
 *  given side, centred on cx with its top at y: a drop shadow, the blocks in `fill` with a
 *  lit top edge, outlined in `ink`. */
void ArtLetterBlocks(const ArtCanvas& c, const char* text, double cx, double y, double cell, ArtRgb fill, ArtRgb ink);

/** The resource name of an id; empty outside the table. */
std::string ArtResourceName(int id);
/** Writes a canvas as an image resource (palette 0) with its hot spot. */
void ArtAddImage(ResourceFileWriter& w, int id, const ArtCanvas& c, int hotX = 0, int hotY = 0, double dither = 0);
/** Writes a canvas as a picture (run-length, with the palette) at (x, y). */
void ArtAddPicture(ResourceFileWriter& w, int id, const ArtCanvas& c, const Bytes& palette, int x = 0, int y = 0,
                   double dither = 0);
/** Writes a paletted picture as an image (palette 0) with its hot spot, or as a picture. */
void ArtAddImage(ResourceFileWriter& w, int id, const Picture& p, int hotX = 0, int hotY = 0);
void ArtAddPicture(ResourceFileWriter& w, const Bytes& palette, int id, int x, int y, const Picture& p);
