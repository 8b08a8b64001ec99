/** @file mousemgr.h The installer's mouse cursor: a PCX picture named by the script, whose
 *  hot spot is its first pixel that is not 0 (transparent), or a built-in arrow. Set by the
 *  first panel, reset by the clean-up at exit. Main thread. */
#pragma once

/** Loads the picture as the cursor (null or a picture that does not load: the arrow); 1
 *  when a cursor was set. The mouse speed factor becomes 1.0. */
int mousemgrLoad(const char* pictureName);
/** The built-in 9 x 15 arrow with black outline and white body; 1 when it was set. */
int mousemgrSetDefault();
/** Hides the cursor, gives the library its own cursor back and frees the picture; 1. */
int mousemgrExit();
