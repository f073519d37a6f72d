#pragma once
// A crop's ripeness as the save keeps it, the fourth field of its record (GrowItem,
// world/grow_item.h, is the crop).
class Ripeness {
 public:
  virtual bool ripe() const = 0;
  // A load makes the crop ripe or not; a ripe one keeps its ripe look from its start.
  virtual void RestoreRipeness(bool ripe) = 0;

 protected:
  ~Ripeness() = default;
};
