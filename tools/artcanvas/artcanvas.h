/** @file artcanvas.h The canvas every data-set generator draws on: a cairo image surface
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

/** The resource name of an id; empty outside the table. */
std::string ArtResourceName(int id);
/** Writes a canvas as an image resource (palette 0) with its hot spot. */
void ArtAddImage(ResourceFileWriter& w, int id, const ArtCanvas& c, int hotX = 0, int hotY = 0, double dither = 0);
/** Writes a canvas as a picture (run-length, with the palette) at (x, y). */
void ArtAddPicture(ResourceFileWriter& w, int id, const ArtCanvas& c, const Bytes& palette, int x = 0, int y = 0,
                   double dither = 0);
