#pragma once
// The station panels beside the long inventory page: the chest panel, and the crafting and furnace
// panels. They close when the figure leaves their station, when the game ends and when the more
// button closes the page.
#include "platform/objects/object.h"

class Controller;

// Closes the chest panel, with the chest's closing sound, when it is shown; the long page stays as
// it is.
void CloseChestPanel(Controller& c);
// Hides the crafting or furnace panel; the long page stays.
void CloseStationPanel(const ObjRef& panel);
