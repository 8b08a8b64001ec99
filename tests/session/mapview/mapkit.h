/** @file mapkit.h Test kit of the map view: a small world of the world kit with the library
 *  started headless and the game screen up, a terrain tile sheet of flat colours, the map
 *  colour tables of a known palette, the view backdrop, and a main view set to a zoom and
 *  tilt; frames are read back from the display. */
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VRK/pixel.h"
#include "tests/world/worldkit.h"

class MapKit : public WorldKit {
public:
    MapKit();
    ~MapKit() override;

protected:
    void SetUp() override;
    void TearDown() override;

    /** Sets the main view as the view change does: zoom, tilt (0-45), centre; its size is
     *  region 94's; the corners are projected. */
    static void setMainView(int32_t zoom, int32_t tilt, int16_t centreX, int16_t centreY);
    /** The map side of the kit's world. */
    static constexpr int16_t kSide = 8;
    /** The pixel of terrain texel 1 (every tile is texel 1) in each shading table. */
    static uint16_t terrainPixel(const uint16_t* table);
    /** Region 94's pixel at a view pixel. */
    static uint16_t viewPixel(int32_t x, int32_t y);
    /** The view backdrop's pixel. */
    static uint16_t backdropPixel(int32_t x, int32_t y);
    /** Every pixel of the screen window. */
    static std::vector<uint16_t> windowPixels();
    /** A paletted picture of the test resource file (palette index i is pixel i), and the
     *  file written and opened. */
    void addImage(int id, const std::string& picture, int hotX = 0, int hotY = 0);
    void openResources();
    /** Makes the whole map seen now by the local team. */
    static void seeEverything();

    struct Library;
    std::unique_ptr<Library> fLibrary;
    /** The selection frame's blink, which every drawn frame moves on. */
    uint8_t fBlinkCountdown = 0;
    Pixel fBlinkColour = 0;
    std::vector<uint8_t> fTiles;
    std::vector<uint16_t> fTileTable;
};
