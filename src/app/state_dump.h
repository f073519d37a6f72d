#pragma once
// The state dump: one JSON object with the engine's state and every section the game registered.
#include <string>

class Engine;

std::string DumpState(Engine& engine);
