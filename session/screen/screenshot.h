/** @file screenshot.h The game's screen-dump writer: the screen as a 24-bit PCX file (three
 *  run-length encoded planes a row) in the program directory under the first free number,
 *  "%sQEL%4.4i.PCX". The library calls it when the screen-dump key is pressed. Main thread. */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

/** Writes the screenshot of width x height 16-bit pixels (stride width) with the first 48
 *  bytes of the palette in its header; 0 (also when the file cannot be created). */
int WriteScreenshot(int32_t width, int32_t height, const uint16_t* screen, const uint8_t* palette);
/** The file name of screenshot number n in the folder prefix. */
std::string ScreenshotName(const char* prefix, int n);
/** Appends one plane row, run-length encoded (runs up to 63; a lone byte of 192 or more
 *  takes a run mark of 1). */
void EncodePcxRow(const uint8_t* bytes, int32_t count, std::vector<uint8_t>& out);
