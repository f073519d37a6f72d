#pragma once
// The sprites the scene builders draw by name (Art()), besides those the catalogue names. Every
// one must exist when the content loads, so a missing or emptied art file stops the start with a
// message instead of drawing white squares.
#include <string>
#include <string_view>

class Sprites;
struct Content;

inline constexpr std::string_view kSceneArt[] = {
    "arrowLeft",    "arrowRight", "blockCursor", "button",       "carrot0",      "carrot1",
    "cloud",        "coal",       "dirt",        "door0",        "door1",        "explosion0",
    "explosion1",   "explosion2", "flower1",     "flower2",      "flower3",      "grass",
    "healthBar",    "iconDrop",   "iconEat",     "iconJump",     "iconLadder",   "iconMore",
    "iconPause",    "iconSave",   "iconSleep",   "joystickBase", "joystickKnob", "logo",
    "melon0",       "melon1",     "moon",        "off",          "on",           "slot",
    "slotSelected", "stickArm",   "stickBody",   "stickHead",    "stickLeg",     "stone",
    "sun",          "tallgrass",  "wheat0",      "wheat1",
};

// Whether the scene builders may draw this name (it is listed above).
bool IsSceneArt(std::string_view name);

// Empty when every sprite the catalogue's templates and the scene builders name exists, else a
// message naming the first missing one and who names it
// ("catalogue.json: blocks[3].sprite: no sprite named 'wood2' in the art folder", or
// "art: no sprite named 'logo', which the scenes draw").
std::string CheckSprites(const Content& content, const Sprites& sprites);
