#pragma once
// The connectors that join a fence post to its neighbours go with the post: breaking it and a
// blast both remove them.
#include "core/kinds.h"

class Engine;
class Object;

// Removes the connectors joining a fence post of that kind to its neighbours; nothing for a kind
// that is not a fence post.
void RemoveConnectors(Engine& engine, Object& post, Kind postKind);
