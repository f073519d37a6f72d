#pragma once
// The "Menu" scene: the title screen with play, load, settings, skins and exit, the settings
// panel (sound and autosave toggles at children 4 and 6) and the skin panel (arrows, preview at
// child 4), over a strip of ground under the clock's sky; the UI placed as the content's layout
// says.
class Engine;
struct Content;
struct GameState;

// The controller holds the run's game state.
void BuildMenu(Engine& e, GameState& state, const Content& content);
