/** @file ripple.h The water-ripple height field and its renderer: the menu screens' water
 *  areas step a field of 16-bit heights and draw their saved picture displaced by it. The
 *  record is owned by the caller (the interface's ripple effects), which runs both calls on
 *  its drawing thread. */
#pragma once
#include <cstdint>

#include "VRK/pixel.h"

/** Area value meaning "no cell changed": left and top 0x7FFF, right and bottom 0. */
constexpr int16_t kRippleNoArea = 0x7FFF;

/** One ripple area. The heights are two pages of the same layout, pageSize heights apart;
 *  the page byte (0 or 1) says which one is current. Each page holds width x height cells
 *  at pitch heights per row and must keep a border of one cell around them (the neighbours
 *  of edge cells), which these calls read but never write. */
struct RippleRecord {
    int16_t left = 0, top = 0, right = 0, bottom = 0;  ///< area in cells, inclusive
    int16_t width = 0, height = 0;                     ///< field size in cells
    int32_t pitch = 0;                                 ///< heights per field row
    uint8_t* page = nullptr;                           ///< 0 or 1: the current page
    int32_t pageSize = 0;                              ///< heights from page 0 to page 1
    int16_t* heights = nullptr;                        ///< cell (0, 0) of page 0
    const uint8_t* mask = nullptr;      ///< width x height bytes, 0 = leave alone; or null
    const uint8_t* dampingShift = nullptr;
    const Pixel* background = nullptr;  ///< the saved picture, imageWidth pixels per row
    const Pixel* background2 = nullptr; ///< the second saved picture, or null
    int32_t imageWidth = 0;
    int32_t imageSize = 0;              ///< pixels in each saved picture
    Pixel* output = nullptr;            ///< where the displaced picture goes
    Pixel* output2 = nullptr;           ///< where the second one goes, or null
    int32_t outputPitch = 0;
};

/** Grows the area by a cell on each side (within the field) and computes the next heights
 *  into the other page: the neighbours' sum / 4 minus the other page's value, damped by
 *  h - (h >> damping shift). On return the area is the bounding box of the cells that
 *  changed, or kRippleNoArea, kRippleNoArea, 0, 0. The caller flips the page byte. */
void rippleStep(RippleRecord& ripple);
/** Draws every cell of the area (mask permitting) from the saved picture, displaced by the
 *  slope of the current page towards the right and lower neighbours. */
void rippleRender(const RippleRecord& ripple);
