#include "core/first_game_hints.h"

#include "core/controller.h"
#include "core/layout.h"
#include "core/player_items.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/platform_info.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui_text.h"

void FirstGameHints::Done(Engine& engine, HintStep step) {
  Controller* c = Controller::Of(engine);
  if (FirstGameHints* hints = c ? c->firstGameHints.get() : nullptr) hints->MarkDone(step);
}

std::string FirstGameHints::Text(HintStep step, bool phone) {
  const std::string press = phone ? "TAP" : "CLICK";
  switch (step) {
    case HintStep::OpenPage:
      return "YOUR ITEMS ARE ON THE LONG PAGE: PRESS \u2022\u2022\u2022";
    case HintStep::DragToBar:
      return "DRAG A STACK FROM THE PAGE ONTO THE SHORT BAR";
    case HintStep::Break:
      return press + " A BLOCK NEAR THE FIGURE TO BREAK IT";
    case HintStep::Place:
      return "SELECT A SLOT, THEN " + press + " AN EMPTY CELL NEARBY";
    case HintStep::Craft:  // done when the crafting panel opens
      return "PLACE THE CRAFTING TABLE, STAND AT IT, OPEN THE PAGE";
    case HintStep::Sleep:
      return "AT NIGHT, STAND AT A BED AND PRESS SLEEP";
    case HintStep::Count:
      break;
  }
  return {};
}

void FirstGameHints::Start() {
  const SettingsStore* store = engine().store();
  done_ = store ? static_cast<uint32_t>(store->GetInt(kDoneKey, 0)) : 0;
  const Controller* c = Controller::Of(engine());
  active_ =
      c && c->state().globalHints && !c->state().globalLoaded && engine().sceneName() == "Level";
  Show();
  ShowPageHint();
}

// The drag is marked where a stack lands on the bar (Done); a stack that came there another way
// (picked up into a free bar slot) does the step's work as well.
void FirstGameHints::Update() {
  if (!active_) return;
  Controller* c = Controller::Of(engine());
  if (!c) return;
  if (const PlayerItems* inv = c->playerItems()) {
    for (size_t i = 0; i < layout::short_bar::kSlots && i < inv->size(); ++i) {
      if (!inv->invName[i].empty()) MarkDone(HintStep::DragToBar);
    }
  }
}

void FirstGameHints::MarkDone(HintStep step) {
  if (IsDone(step)) return;
  done_ |= Bit(step);
  if (SettingsStore* store = engine().store()) store->SetInt(kDoneKey, static_cast<int32_t>(done_));
  Show();
  ShowPageHint();
}

// The page's line says what the drag step says: it goes with the step, and with hints off or in a
// loaded game it is not there at all.
void FirstGameHints::ShowPageHint() {
  Controller* c = Controller::Of(engine());
  Object* page = c ? c->longInventory.get() : nullptr;
  if (Object* line = page ? page->child(layout::long_page::kHint) : nullptr)
    line->SetActive(active_ && !IsDone(HintStep::DragToBar));
}

// Shows the first step not yet done, or hides the line when none is left (or hints are off).
void FirstGameHints::Show() {
  int next = -1;
  // With active_ false the loop never runs and next stays -1, which hides the line.
  for (int s = 0; active_ && s < static_cast<int>(HintStep::Count); ++s) {
    if (!IsDone(static_cast<HintStep>(s))) {
      next = s;
      break;
    }
  }
  // shown_ starts at -2, so the first call always gets past this, even to hide the line.
  if (next == shown_) return;
  shown_ = next;
  Object& bar = object();
  if (next < 0) {
    bar.SetActive(false);
    return;
  }
  bar.SetActive(true);
  if (Object* line = bar.child(0)) {
    if (auto* text = line->GetComponent<UiText>())
      text->text = Text(static_cast<HintStep>(next), IsPhone(engine().platform()));
  }
}
