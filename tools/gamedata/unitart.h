/** @file unitart.h The unit types' art of the default data set, drawn as vector shapes on
 *  the art canvas: every type's sprite set seen from above (facings drawn by turning the
 *  drawing; explosions, smoke and trees by their stages), the turret sets of the types with
 *  separate turrets, shadow sets, the animation data that names the counts, the 32 x 32
 *  icons and the 300 x 240 pictures the menus show. Deterministic. */
#pragma once
#include <vector>

#include "tools/artcanvas/artcanvas.h"
#include "tools/resourcewriter/resourcewriter.h"

/** Images per facing set: eight facings or eight stages. */
constexpr int kUnitArtFacings = 8;

/** Stages of a shot: the flash, then the flash in its smoke. */
constexpr int kUnitArtFiringStages = 2;
/** Images of a falling aircraft or a fallen walker: one for each pair of facings. */
constexpr int kUnitArtDeathImages = 4;

/** Frames of a type's body set: eight body images; eight turret images for the types whose
 *  turret turns on its own; the firing images (each facing at each stage of a shot, on the
 *  turret where there is one), or the eight steps of a spinning dish; the death images of
 *  aircraft and walkers. */
int UnitArtFrameCount(int type);
/** The number of turret images in a type's set (0 or 8). */
int UnitArtTurretCount(int type);
/** The number of firing images (the spinning part's steps for a spinning turret). */
int UnitArtFiringCount(int type);
/** The number of death images (0 or kUnitArtDeathImages). */
int UnitArtDeathCount(int type);
/** Sprite side in pixels at full zoom: 64 for one square, 128 for a 2 x 2 building. */
int UnitArtSpriteSide(int type);
/** Frame `frame` of the type's body set as drawn (RGB, team key where the team goes). */
void UnitArtDrawFrame(ArtCanvas& c, int type, int frame, double scale);
/** The frame in palette indices, hot spot at its centre. */
SpriteFrame UnitArtFrame(int type, int frame);

/** The type's large picture (300 x 240): the type on its ground, with its shadow. */
void UnitArtDrawPicture(ArtCanvas& c, int type);

/** Every unit type's sprite, shadow and animation resources, the smoke and bubble effect
 *  sets, the icons and the large pictures. */
void gamedataAddUnitArt(ResourceFileWriter& w, const Bytes& palette);
