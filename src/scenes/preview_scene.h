#pragma once
// The engine preview scenes: a title screen with a play button, and a field of blocks under
// gravity with a camera, texts, a joystick, sounds and a clock routine. They exercise every
// engine service end to end until the game's own scenes take their place.
#include "scenes/content.h"

class Engine;

void BuildPreviewMenu(Engine& engine);
void BuildPreviewLevel(Engine& engine, const Content& content);
