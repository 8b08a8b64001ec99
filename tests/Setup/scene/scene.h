// A picture drawn with the library's windows, primitives and font, built into both library
// builds: the installer's tests draw it with 8-bit palette indexes and compare the shown
// colours with those of the 16-bit build (the scene16 program).
#pragma once
#include <cstdint>
#include <vector>

/** Starts the library headless in the working folder, draws the scene, and returns the
 *  shown frame as RGB555 colours (the 16-bit and 8-bit displays agree to 5 bits a channel);
 *  empty when the library does not start. */
std::vector<uint16_t> sceneRender();
