/*
 * Passes a component's enabling and its routines on to the engine, which it reaches through the
 * object it is attached to.
 */
#include "platform/objects/component.h"

#include "platform/objects/engine.h"
#include "platform/objects/object.h"

Engine& Component::engine() const {
  return object_->engine();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Unattached, a component only keeps the flag.
  if (object_) object_->engine().ComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && object_ && object_->activeInHierarchy();
}

void Component::StartRoutine(Routine routine) {
  engine().StartRoutine(*this, std::move(routine));
}

void Component::StopAllRoutines() {
  engine().StopRoutines(*this);
}
