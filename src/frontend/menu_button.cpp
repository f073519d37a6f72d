#include "frontend/menu_button.h"

#include "ads/admob.h"
#include "core/controller.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

Controller* MenuButton::controller() const {
  return Controller::Of(engine());
}

bool MenuButton::HasSavedGame() const {
  SettingsStore* store = engine().store();
  return store && !store->GetString("saveData", "").empty();
}

void MenuButton::ShowInterstitial() {
  if (Admob* ads = Admob::Find(engine())) ads->ShowInterstitial();
}

void MenuButton::Awake() {
  if (object().name != "LoadButton" || HasSavedGame()) return;
  if (auto* img = object().GetComponent<UiImage>()) img->color = {1, 1, 1, 0.5f};
}

void MenuButton::PlayButton() {
  ShowInterstitial();
  if (SettingsStore* store = engine().store()) store->SetInt("globalLoaded", 0);
  engine().LoadScene("Level");
}

void MenuButton::LoadButton() {
  if (!HasSavedGame()) return;
  SettingsStore* store = engine().store();
  // A store another program keeps busy past its wait cannot be told to load: the menu stays (and
  // says so on the button), rather than a new world starting in place of the save. A read-only
  // store takes the value in memory.
  if (!store->SetInt("globalLoaded", 1) && !store->readOnly()) {
    Object* label = object().Find("LoadButtonLabel");
    if (auto* t = label ? label->GetComponent<UiText>() : nullptr) t->text = "SAVE FILE BUSY";
    return;
  }
  ShowInterstitial();
  engine().LoadScene("Level");
}

void MenuButton::SetPanel(bool settings, bool shown) {
  Controller* c = controller();
  Object* panel = c ? (settings ? c->settingsUI : c->skinUI).get() : nullptr;
  if (panel) panel->SetActive(shown);
}

void MenuButton::SkinButton() {
  SetPanel(false, true);
}
void MenuButton::ExitSkinButton() {
  SetPanel(false, false);
}
void MenuButton::SettingsButton() {
  SetPanel(true, true);
}
void MenuButton::ExitSettingsButton() {
  SetPanel(true, false);
}

void MenuButton::Toggle(bool GameState::*field, const char* key) {
  Controller* c = controller();
  if (!REQUIRE(c)) return;
  bool& setting = c->state().*field;
  setting = !setting;
  auto* img = object().GetComponent<UiImage>();
  if (img && c->onOff.size() >= 2) img->sprite = c->onOff[setting ? 0 : 1];
  if (SettingsStore* store = engine().store()) store->SetInt(key, setting ? 1 : 0);
}

void MenuButton::SoundSettings() {
  Toggle(&GameState::globalSound, "globalSound");
}
void MenuButton::AutoSaveSettings() {
  Toggle(&GameState::globalAutoSave, "globalAutoSave");
}
void MenuButton::HintsSettings() {
  Toggle(&GameState::globalHints, "globalHints");
}
void MenuButton::ExitButton() {
  engine().Quit();
}
