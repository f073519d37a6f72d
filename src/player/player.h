#pragma once
// The player figure's component: walking, jumping and facing; health, damage and eating; and
// what the figure touches (ground, stations, doors, pistons, items, lava).
//
// The work is split by what it does:
//   player.cpp           health, the health bar, damage and the health drain
//   player_movement.cpp  the per-frame steps: joystick, keys, bounds, velocity, animation,
//                        footsteps; GoRight, GoLeft, StopGo, Jump
//   player_contacts.cpp  the contact handlers
#include <cstdint>
#include <string>
#include <vector>

#include "core/figure.h"
#include "platform/objects/component.h"
#include "platform/objects/math_types.h"
#include "platform/objects/object.h"

class Controller;
class Collider;
class Rigidbody;

class Player : public Behaviour, public Figure {
 public:
  COMPONENT_CLONE(Player)
  // The component of the controller's player figure; none when either is missing.
  static Player* Of(const Controller& c);
  void RemapReferences(const RefMap& map) override;

  ObjRef joy;  // the on-screen joystick (the input's joystick axes are read through it)
  float health = 100;
  bool move = false;
  bool left = false;
  bool right = false;
  bool grounded = true;
  int32_t groundedCounter = 0;
  bool sleep = false;
  bool canMoveAnim = true;
  bool canStayAnim = true;
  bool canJump1Anim = true;
  bool canJump2Anim = true;
  bool minusJump = false;
  ObjRef chestCol, craftingCol, furnaceCol, bedCol, ladderCol;

  static constexpr float kWalkSpeed = 8.5f;
  static constexpr float kJumpSpeed = 18.3f;
  static constexpr float kWorldBound = 150;
  // How long a throw (lava, a blast) wins over the walk, in game time: long enough to leave the
  // lava. A touch of lava within it is part of the same burn.
  static constexpr double kThrowTime = 0.5;

  // --- lifecycle ---
  void Awake() override;  // starts the health drain
  void Update() override;

  // --- movement ---
  void GoRight();
  void GoLeft();
  // Stops walking: "right" unless walking left, "left" unless walking right, "both" always; never
  // while asleep.
  void StopGo(const std::string& side);
  // Jumps when the feet stand on a solid block; never while asleep.
  void Jump();

  // --- health ---
  // Redraws the health bar: child 3 is the holder (mirrored back when the figure faces left),
  // its child 1 the bar scaled to health / 100.
  void CalculateHealth() override;
  float Health() const override { return health; }
  void SetHealth(float h) override { health = h; }
  // Gains health (a bite), up to 100, and redraws the bar.
  void AddHealth(float plus);
  // Loses health; at 0 or below the game ends.
  void MinusHealth(float minus);
  // Loses health, cries out and is thrown away from `from` (sideways with jumpVelocity, upwards
  // with three quarters of it); for kThrowTime the walk does not drive the figure.
  void MinusHealthWithJump(float minus, float jumpVelocity, const Object& from) override;

  // --- contacts ---
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnCollisionExit(const Collision& collision) override;
  // Forgets every station, the ladder and the standing state, hides the sleep button and closes
  // the station panels, as if every contact had ended (the game end hides the figure, which ends
  // its contacts without telling it).
  void ForgetContacts() override;
  Object* touchedChest() const override { return chestCol.get(); }

 private:
  Controller* controller() const;
  Rigidbody* body() const;
  void SetTrigger(const char* name);  // an animation trigger of the figure
  Routine HealthDrain();
  // One touch of lava is one burn: it begins with a lava contact while no other lasts and the
  // throw of the last burn is over.
  void TouchLava(Object& lava);
  bool Thrown() const;
  Vec2 previousJoystick_;            // to tell when the joystick comes back to rest
  std::vector<ObjRef> lavaTouched_;  // the lava blocks in contact now
  double thrownUntil_ = -1;          // game time the last throw ends
  double burntUntil_ = -1;           // game time the last lava burn's throw ends
};
