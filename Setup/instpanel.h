/** @file instpanel.h The installing and finish panels, the second and third of the
 *  installer's panels: the copy of the chosen type's files from the media into the
 *  destination behind a progress bar (Esc asks whether to cancel; a cancel undoes the
 *  installation from its log), the registry entries, the uninstaller copy and the
 *  shortcuts, then the closing message with its OK button. Main thread. */
#pragma once

/** The names of a file-list "f=" entry fit into buffers of this many bytes. */
constexpr int kFileEntryNameBytes = 520;
/** Bytes copied between two looks at the keyboard. */
constexpr int kCopyChunkBytes = 8192;

/** 1 when the copy was cancelled, else 3. */
int installingPanel();
/** 3 (OK or Esc), or 0 when its window cannot be made. */
int finishPanel();
/** The copy step; panelResult becomes 1 when the user cancels. */
void copyFiles();
/** Splits the text after "f=" into the source and destination names (each a quoted name
 *  or a word; no destination: the source's name); 1, or 0 (with a box) when a quoted name
 *  lacks its closing quote. Both buffers hold kFileEntryNameBytes. */
int parseFileEntry(const char* text, char* source, char* destination);
