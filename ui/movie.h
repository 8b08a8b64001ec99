/** @file movie.h The movie front end: plays a full-screen movie inside the game. It names
 *  the file through a text resource, opens it through the library's archive streams, gives
 *  the movie player its memory, read, palette, show and control functions, a sound device
 *  of its own and the display, and draws each decoded 8-bit frame (or 16-bit, 5-5-5) onto
 *  the 16-bit screen through a colour table, centred in a window of 640 x 480. A key or a
 *  mouse button's release ends a movie after its frame; moving the mouse does not. The one
 *  movie the game plays is the start-up movie, when the resource id INTROFLC is bound.
 *  Main thread. */
#pragma once
#include <cstddef>
#include <cstdint>

struct MovieColourShift {
    int32_t shift;  // left for positive, right for negative
    uint32_t mask;
};

/** 256 screen colours, one per movie palette entry. */
extern uint16_t gMovieColourTable[256];
/** Red, green and blue: the screen's masks and the shift of a 6-bit component onto them. */
extern MovieColourShift gMovieColourShifts[3];
/** True while a movie plays. */
extern bool gMoviePlaying;

/** Plays the movie the text resource id names (in the movie folder with prefix): true when
 *  its file was opened and played, however playing ended; false when nothing was shown. */
bool PlayMovie(int32_t resourceId, bool prefix);
bool PlayStartupMovie();

void SetMoviePalette(const uint8_t* palette, int32_t first, int32_t count);
void ShowMovieFrame(const uint8_t* surface, int32_t rowBytes, int32_t lines, int32_t regionX, int32_t regionY,
                    int32_t regionWidth, int32_t regionHeight, int32_t screenX, int32_t screenY);
int32_t PollMovieAbort();
int MovieReadBlock(void* stream, void* buffer, size_t count);
void* MovieAlloc(size_t size);
void MovieFree(void* block);
/** The index of the mask's highest set bit (0 for an empty mask). */
int32_t GetMaskShift(uint32_t mask);
