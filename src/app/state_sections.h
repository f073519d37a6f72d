#pragma once
// The game's sections of the state dump: the shared state, the player, the inventory, the world
// container's children with their record fields, chests, loose items and notifications.
class Engine;

void AddGameStateSections(Engine& engine);
