#pragma once
// The title menu's buttons: new game, load, the settings and skin panels, the sound and autosave
// toggles, quit. Each button carries one; the scene binds its press to one of the methods.
#include <string>

#include "platform/objects/component.h"

class Controller;
class Engine;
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
  // The saved world as a file (the store tool's JSON): in a browser a download and a file picker;
  // natively the one file "<store>.export.json" beside the store, and nowhere else. The settings
  // panel's status line says what became of it.
  void ExportSaveButton();
  void ImportSaveButton();

 private:
  Controller* controller() const;
  bool HasSavedGame() const;
  void ShowInterstitial();
  void SetPanel(bool settings, bool shown);
  static void ShowSaveFileStatus(Engine& engine, const std::string& text);
  // Imports the file's text (Controller::ImportSavedWorld) and says how it went.
  static void Import(Engine& engine, const std::string& text, const std::string& from);
  // Flips one of the game state's stored on/off settings and shows it on this button's image.
  void Toggle(bool GameState::*field, const char* key);
};
