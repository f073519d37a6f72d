#pragma once
// The UI of "Level", wired into the controller's fields: short bar with its selection frame, long
// inventory page, chest, crafting and furnace panels, banner, day and clock texts, context
// buttons, joystick, game-end screen, loading and sleep covers, pause panel; each placed as the
// content's layout says.
class Controller;
class Engine;
struct Content;

void BuildLevelUi(Engine& e, Controller& c, const Content& content);
