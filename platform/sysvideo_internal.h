/** @file sysvideo_internal.h Between the layer's display and its event pump: which SDL
 *  window the pump watches. Platform layer only. */
#pragma once

struct SDL_Window;

void sysVideoWindowOpened(SDL_Window* window);
void sysVideoWindowClosed();
