#pragma once
// The player figure as the folders below the player's see it (Player, player/player.h, is the
// figure): the hub resets, saves and loads its health and has it forget its contacts when the
// game ends, a chest redraws itself while the figure stands at it, and a blast hurts it.
class Object;

class Figure {
 public:
  // Health, at most 100; SetHealth leaves the health bar as it is until CalculateHealth.
  virtual float Health() const = 0;
  virtual void SetHealth(float health) = 0;
  // Redraws the health bar.
  virtual void CalculateHealth() = 0;
  // Loses health, cries out and is thrown away from `from`.
  virtual void MinusHealthWithJump(float minus, float jumpVelocity, const Object& from) = 0;
  // Forgets every station, the ladder and the standing state (the game's end hides the figure,
  // which ends its contacts without telling it).
  virtual void ForgetContacts() = 0;
  // The chest the figure stands at; none when it stands at none.
  virtual Object* touchedChest() const = 0;

 protected:
  ~Figure() = default;
};
