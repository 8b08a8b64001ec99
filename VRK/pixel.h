/** @file pixel.h The library's pixel type: 16-bit display pixels in the game's build,
 *  8-bit palette indices in the installer's build (VRK_PIXEL_BITS). */
#pragma once
#include <cstdint>

#ifndef VRK_PIXEL_BITS
#define VRK_PIXEL_BITS 16
#endif

#if VRK_PIXEL_BITS == 8
using Pixel = uint8_t;
#else
using Pixel = uint16_t;
#endif

/** Screen size of the library's one display. */
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
