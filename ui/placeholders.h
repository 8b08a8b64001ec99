/** @file placeholders.h Interface operations that the saved game calls but whose modules
 *  are not built yet (the message logs). Their least forms are in placeholders.cpp, defined
 *  weak so that the real definitions replace them. Main thread only. */
#pragma once

class BinaryObjectReader;
class BinaryObjectWriter;

/** Writes the six team message logs into a saved game. */
void SaveMessageLog(BinaryObjectWriter& writer);
/** Reads them back; false when the stream failed. */
bool LoadMessageLog(BinaryObjectReader& reader);
