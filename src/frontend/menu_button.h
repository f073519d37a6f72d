#pragma once
// The title menu's buttons: new game, load, the settings and skin panels, the sound and autosave
// toggles, quit. Each button carries one; the scene binds its press to one of the methods.
#include "platform/objects/component.h"

class Controller;
struct GameState;

class MenuButton : public Component {
 public:
  COMPONENT_CLONE(MenuButton)
  // A load button with no saved game to load is drawn at half opacity.
  void Awake() override;

  void PlayButton();
  void LoadButton();
  void SkinButton();
  void ExitSkinButton();
  void SettingsButton();
  void ExitSettingsButton();
  void SoundSettings();
  void AutoSaveSettings();
  void HintsSettings();
  void ExitButton();

 private:
  Controller* controller() const;
  bool HasSavedGame() const;
  void ShowInterstitial();
  void SetPanel(bool settings, bool shown);
  // Flips one of the game state's stored on/off settings and shows it on this button's image.
  void Toggle(bool GameState::*field, const char* key);
};
