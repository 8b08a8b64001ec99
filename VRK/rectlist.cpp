// Rectangle lists of the window manager.
#include "VRK/rectlist.h"

#include "VRK/memory.h"
#include "VRK/winmain.h"

namespace {

// Recycles rectangle nodes through a free list and does inclusive rectangle arithmetic on lists of
// them. grow carves a block into nodes, makeNode takes and fills one, and rectNodeFree puts one
// back for the next request. Subtraction and difference build their results from such nodes and
// share the test in meets. rectListSubtract holds the DisplayLock while the node calls take it
// again, so the lock has to allow nesting.
constexpr int kRectGrowStep = 10;

/** Blocks of nodes taken from the allocator, chained through their first node's next. */
struct RectBlock {
    // Links the blocks apart from the nodes' own next, so a block can be released whatever list
    // its nodes are on.
    RectBlock* next;
    RectNode nodes[kRectGrowStep];
};

RectBlock* gBlocks = nullptr;
RectNode* gFree = nullptr;

// Takes no lock itself: rectNodeAlloc calls it with the lock held. On failure both lists stay as
// they were.
bool grow() {
    auto* block = static_cast<RectBlock*>(memAlloc(sizeof(RectBlock)));
    if (!block) return false;
    block->next = gBlocks;
    gBlocks = block;
    for (auto& node : block->nodes) {
        node.next = gFree;
        gFree = &node;
    }
    return true;
}

// Edges are inclusive, so sharing one column counts: right 9 meets left 9 but not left 10.
bool meets(const RectNode& n, const ScreenRect& r) {
    return n.left <= r.right && r.left <= n.right && n.top <= r.bottom && r.top <= n.bottom;
}

RectNode* makeNode(int32_t l, int32_t t, int32_t r, int32_t b) {
    RectNode* n = rectNodeAlloc();
    if (n) {
        n->left = l;
        n->top = t;
        n->right = r;
        n->bottom = b;
        n->next = nullptr;
    }
    return n;
}

}  // namespace

RectNode* rectNodeAlloc() {
    DisplayLock lock;
    if (!gFree && !grow()) return nullptr;
    RectNode* n = gFree;
    gFree = n->next;
    n->next = nullptr;
    return n;
}

void rectNodeFree(RectNode* node) {
    if (!node) return;
    DisplayLock lock;
    node->next = gFree;
    gFree = node;
}

void rectListFree(RectNode* list) {
    while (list) {
        RectNode* next = list->next;
        rectNodeFree(list);
        list = next;
    }
}

// Nodes still held in callers' lists lie in these blocks too, so no such list may be used
// afterwards.
void rectListFreeAll() {
    DisplayLock lock;
    while (gBlocks) {
        RectBlock* next = gBlocks->next;
        memFree(gBlocks);
        gBlocks = next;
    }
    gFree = nullptr;
}

// Walks with a pointer to the link, so the head is replaced like any other node. Taking
// (3,3)-(5,5) from (0,0)-(9,9) leaves (0,0)-(9,2), (0,6)-(9,9), (0,3)-(2,5) and (6,3)-(9,5).
bool rectListSubtract(RectNode** list, const ScreenRect& r) {
    DisplayLock lock;
    bool ok = true;
    RectNode** link = list;
    while (*link) {
        RectNode* n = *link;
        if (!meets(*n, r)) {
            link = &n->next;
            continue;
        }
        // The pieces of n outside r, in order: above, below (full width), left, right (rows of r).
        int32_t midTop = n->top > r.top ? n->top : r.top;
        int32_t midBottom = n->bottom < r.bottom ? n->bottom : r.bottom;
        RectNode* pieces[4];
        int count = 0;
        if (n->top < r.top) pieces[count++] = makeNode(n->left, n->top, n->right, r.top - 1);
        if (n->bottom > r.bottom) pieces[count++] = makeNode(n->left, r.bottom + 1, n->right, n->bottom);
        if (n->left < r.left) pieces[count++] = makeNode(n->left, midTop, r.left - 1, midBottom);
        if (n->right > r.right) pieces[count++] = makeNode(r.right + 1, midTop, n->right, midBottom);
        RectNode* after = n->next;
        // Freed after the pieces are made, since they are computed from its edges.
        rectNodeFree(n);
        *link = after;
        // Each piece is put in front of the previous one, so going backwards leaves them in the
        // order they were made.
        for (int i = count - 1; i >= 0; --i) {
            if (!pieces[i]) {
                ok = false;
                continue;
            }
            pieces[i]->next = *link;
            *link = pieces[i];
        }
        // Skip the new pieces: they lie outside r.
        while (*link != after) link = &(*link)->next;
    }
    return ok;
}

// Null also results when b covers a completely, as no part is added then.
RectNode* rectListDifference(const ScreenRect& a, const ScreenRect& b) {
    RectNode probe{a.left, a.top, a.right, a.bottom, nullptr};
    if (!meets(probe, b)) return makeNode(a.left, a.top, a.right, a.bottom);
    int32_t midTop = a.top > b.top ? a.top : b.top;
    int32_t midBottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    RectNode* head = nullptr;
    RectNode** tail = &head;
    auto add = [&](int32_t l, int32_t t, int32_t r, int32_t btm) {
        RectNode* n = makeNode(l, t, r, btm);
        if (!n) return false;
        *tail = n;
        tail = &n->next;
        return true;
    };
    bool ok = true;
    if (a.top < b.top) ok = ok && add(a.left, a.top, a.right, b.top - 1);
    if (a.left < b.left) ok = ok && add(a.left, midTop, b.left - 1, midBottom);
    if (a.right > b.right) ok = ok && add(b.right + 1, midTop, a.right, midBottom);
    if (a.bottom > b.bottom) ok = ok && add(a.left, b.bottom + 1, a.right, a.bottom);
    // A partial result is not handed out: the parts made so far go back to the free list.
    if (!ok) {
        rectListFree(head);
        return nullptr;
    }
    return head;
}

// Takes the larger left and top and the smaller right and bottom: columns 0-9 and 5-14 give 5-9. A
// left beyond the right means no overlap.
int rectIntersect(const ScreenRect& a, const ScreenRect& b, ScreenRect* out) {
    ScreenRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                 a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (r.left > r.right || r.top > r.bottom) {
        if (out) *out = a;
        return -1;
    }
    if (out) *out = r;
    return 0;
}

int rectFreeCount() {
    DisplayLock lock;
    int n = 0;
    for (RectNode* p = gFree; p; p = p->next) ++n;
    return n;
}
