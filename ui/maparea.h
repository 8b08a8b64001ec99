/** @file maparea.h The map area renderer: the units inside one dirty world rectangle of a
 *  map view, sorted into thirteen draw layers (underwater objects, ground cover, bridges,
 *  mines, land and sea units, trees, aircraft with their shadows, missiles) and each drawn
 *  with its decorations (waiting mark, status icons, hit bar, target frame, floating texts,
 *  names, the selection frame), into the current view's pixels (gViewPixels, dirtyrects.h)
 *  through gMapView. The frame drawing hands it each dirty rectangle after the backdrop was
 *  restored. Also the map view's projection the world reads. Main thread. */
#pragma once
#include <cstdint>
#include <vector>

#include "VRK/pixel.h"
#include "ui/drawtarget.h"

class UNITINFO;
struct MapViewState;
struct PathDrawView;
struct UnitRect;

/** Display switches the renderer reads (the game screen's toggles set them): unit status
 *  icons, hit bars, unit names. Team colours are gShowTeamColors (world/neighbours.h). */
extern uint8_t gShowStatus;
extern uint8_t gShowHits;
extern uint8_t gShowNames;
/** The selection frame's colour, switched between white and black by the frame drawing. */
extern Pixel gSelectionBlinkColor;

/** The thirteen draw layers, A to M. */
enum DrawLayer : int {
    kLayerUnderwater,   ///< A: torpedo, bubble trail
    kLayerPlatforms,    ///< B: water platforms
    kLayerSlabs,        ///< C: slabs, roads, alien bridge, a lowered bridge
    kLayerRubble,       ///< D
    kLayerMines,        ///< E
    kLayerGroundCover,  ///< F: all other ground cover
    kLayerUnits,        ///< G: land and sea units, stationary units without tree cover
    kLayerRaisedBridge, ///< H
    kLayerTrees,        ///< I
    kLayerAircraft,     ///< J: flying neither hovering nor in state 2
    kLayerHovering,     ///< K
    kLayerMissiles,     ///< L: missiles and effects not exploding
    kLayerExplosions,   ///< M
    kDrawLayerCount
};
/** The layer a unit is drawn in. */
DrawLayer DrawLayerOf(const UNITINFO* unit);

class DrawMapArea {
public:
    virtual ~DrawMapArea() = default;
    /** Renders one world rectangle (right and bottom excluded): by squares, or by walking
     *  the unit lists when they hold fewer units than the rectangle has squares. */
    void drawRect(const Rect& rect);
    /** Frees the draw layers. */
    void releaseLayers();
    /** Whether the last drawRect walked the lists (false: the squares). */
    bool walkedLists() const { return fWalkedLists; }

protected:
    /** Draws one unit and its decorations; ground draws it with drawInRect, else drawAt. */
    virtual void drawUnit(UNITINFO* unit, bool ground);
    /** Draws the unit's shadow clipped to the area. */
    virtual void drawShadow(UNITINFO* unit);

private:
    void collectBySquares();
    void drawLayers();
    void drawFromLists();
    bool shownHere(const UNITINFO* unit) const;

    Rect fArea;      ///< world pixels
    Rect fViewArea;  ///< view pixels, clipped to the view's clip rectangle
    std::vector<UNITINFO*> fLayers[kDrawLayerCount];
    int32_t fLeftSquare = 0, fTopSquare = 0, fRightSquare = 0, fBottomSquare = 0;
    bool fWalkedLists = false;
};

/** Whether the unit is drawn in the world area: the local team sees it (or everything is
 *  revealed), it is on the map, and its projected picture meets the area. */
bool IsUnitShownInArea(const UNITINFO* unit, const Rect& area);
/** The unit's status icons and hit bar in its footprint (the status and hits switches). */
void DrawUnitStatus(const UNITINFO* unit);
/** A yellow frame round the unit's square. */
void DrawTargetFrame(const UNITINFO* unit);
/** The unit's name over it (size 64, 128 for a 2 x 2 unit, inset 4). */
void DrawUnitName(const UNITINFO* unit, const char* text, Pixel colour);
/** Fills a view-pixel rectangle (right and bottom excluded), clipped to the view's clip. */
void FillViewRect(Pixel* target, int32_t pitch, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  Pixel colour);
/** Corner brackets round rect (arms a quarter of each side), clipped (clip right and bottom
 *  excluded); thick draws three nested frames from gSelectionBlinkColor, alternating with
 *  the other of white and black; thin draws one white frame. */
void DrawSelectionFrame(Pixel* buffer, int32_t pitch, const Rect& rect, const Rect& clip, uint8_t thick);

/** How the path drawing sees the view drawn into the region's pixels: the view's clip
 *  rectangle and scale, and the part of the map its pixels show (no colours set). */
PathDrawView MapPathDrawView(const MapViewState& view, const DrawTarget& region);
