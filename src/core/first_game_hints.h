#pragma once
// First-game hints: in a new game, a line at the bottom of the screen says what to try next, one
// step at a time, each until the player has done it: open the long page, drag a stack onto the
// short bar, break a block, place one, open the crafting panel at a table, sleep in a bed. Each
// step ends in the frame the player does it, where it happens (Done), and the next one shows at
// once. A step once done is kept in the store (kDoneKey, one bit a step) and never shown again, in
// this game or a later one; the menu's HINTS setting (GameState::globalHints) turns them all off.
// The long page's own line about the short bar belongs to the drag step: it shows only while that
// step is the player's to do. The hints are a line of their own, apart from the banner, so they
// never hide or delay a notification.
#include <cstdint>
#include <string>

#include "platform/objects/component.h"

class Engine;

enum class HintStep : uint8_t { OpenPage, DragToBar, Break, Place, Craft, Sleep, Count };

class FirstGameHints : public Behaviour {
 public:
  COMPONENT_CLONE(FirstGameHints)
  static constexpr const char* kDoneKey = "hintsDone";

  // The player has done what the step says (called where it happens); nothing when the scene
  // shows no hints.
  static void Done(Engine& engine, HintStep step);
  // The text of a step ("TAP" on a phone, "CLICK" elsewhere).
  static std::string Text(HintStep step, bool phone);

  void Start() override;
  void Update() override;
  bool IsDone(HintStep step) const { return (done_ & Bit(step)) != 0; }

 private:
  static uint32_t Bit(HintStep step) { return 1u << static_cast<unsigned>(step); }
  void MarkDone(HintStep step);
  void Show();
  void ShowPageHint();

  uint32_t done_ = 0;
  bool active_ = false;  // a new game with hints on
  int shown_ = -2;       // the step on screen: -1 none, -2 not decided yet
};
