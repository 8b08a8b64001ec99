/** @file rectlist.h Rectangle lists of the window manager: inclusive screen rectangles and
 *  singly linked lists of them, with nodes recycled through one library-wide free list that
 *  grows ten nodes at a time and is given back only at shut-down. The free list is guarded
 *  by the display mutex, so any thread holding it may use these. */
#pragma once
#include <cstdint>

/** A rectangle in screen or window coordinates, right and bottom inclusive. */
struct ScreenRect {
    int32_t left, top, right, bottom;
};

struct RectNode {
    int32_t left, top, right, bottom;
    RectNode* next;
};

/** A node from the free list (grown when empty), or null when out of memory. */
RectNode* rectNodeAlloc();
/** Gives a node back to the free list. */
void rectNodeFree(RectNode* node);
/** Gives a whole list back. */
void rectListFree(RectNode* list);
/** Frees the free list itself (shut-down). */
void rectListFreeAll();
/** Removes r from every node: each node that meets r is replaced in place by the parts
 *  above, below, left and right of it. Returns false when a node could not be had (the
 *  list then still covers at most the original area minus what was removed). */
bool rectListSubtract(RectNode** list, const ScreenRect& r);
/** The parts of a not in b (above, left, right, below), or a itself when they do not meet;
 *  null when out of memory. */
RectNode* rectListDifference(const ScreenRect& a, const ScreenRect& b);
/** 0 and the intersection in out, or -1 when they do not meet (out then holds a). */
int rectIntersect(const ScreenRect& a, const ScreenRect& b, ScreenRect* out);
/** Number of nodes on the free list (tests). */
int rectFreeCount();
