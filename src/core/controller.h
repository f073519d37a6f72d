#pragma once
// The spine of each scene: sits on the main camera's object, holds the scene's template
// containers, panels and texts, holds the run's game state (core/game_state.h), starts the scene
// (settings, saved game, timed routines) and offers the services many components call: banner
// notifications, the game end, the revive position, the skin colouring, saving and loading.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_state.h"
#include "core/kinds.h"
#include "core/save_check.h"
#include "core/sounds.h"
#include "platform/audio/audio_clip.h"
#include "platform/objects/component.h"
#include "platform/objects/math_types.h"
#include "platform/objects/object.h"
#include "platform/render/sprite.h"

class Engine;
class SettingsStore;
class Figure;
class PlayerItems;
class UiText;
class AudioSource;

// What a scene reference is to the state dump: a panel (its being shown is dumped) or not.
enum class SceneRefKind { Plain, Panel };

// The controller's references into its scene: X(kind, type, name).
#define CONTROLLER_SCENE_REFERENCES(X)      \
  X(Plain, ObjRef, player)                  \
  X(Plain, ObjRef, animalsFolder)           \
  X(Plain, ObjRef, blocksCreated)           \
  X(Plain, ObjRef, blocksOri)               \
  X(Plain, ObjRef, itemsOri)                \
  X(Panel, ObjRef, pauseUI)                 \
  X(Panel, ObjRef, sleepUI)                 \
  X(Plain, ObjRef, errorNotificationUI)     \
  X(Panel, ObjRef, loadingUI)               \
  X(Panel, ObjRef, gameEndUI)               \
  X(Panel, ObjRef, settingsUI)              \
  X(Panel, ObjRef, skinUI)                  \
  X(Plain, ObjRef, blockCursor)             \
  X(Plain, ObjRef, explosion)               \
  X(Plain, Ref<UiText>, dayCountText)       \
  X(Plain, Ref<UiText>, timeCountText)      \
  X(Plain, std::vector<ObjRef>, buttonsUI)  \
  X(Panel, ObjRef, moverInventory)          \
  X(Panel, ObjRef, tutorialCraft)           \
  X(Plain, ObjRef, tutorialOver)            \
  X(Plain, std::vector<ObjRef>, invButtons) \
  X(Plain, std::vector<ObjRef>, cheButtons) \
  X(Panel, ObjRef, longInventory)           \
  X(Panel, ObjRef, chestInventory)          \
  X(Panel, ObjRef, furnaceInventory)        \
  X(Panel, ObjRef, craftingInventory)       \
  X(Plain, ObjRef, shortInvFrame)

class Controller : public Behaviour {
 public:
  COMPONENT_CLONE(Controller)
  // Its start-up runs before every other object's of the scene.
  int ExecutionOrder() const override { return -2000; }
  void RemapReferences(const RefMap& map) override;

  // The run's game state, handed to the controller of every scene the run builds; a copy of the
  // controller shares it.
  explicit Controller(GameState& state) : state_(&state) {}
  GameState& state() const { return *state_; }

  // --- scene references, set up with each scene (a field a scene does not use stays empty) ---
  // Declared once in CONTROLLER_SCENE_REFERENCES: each is a field, a copy of the controller
  // remaps each into the copy, and the state dump shows whether each panel is shown.
#define CONTROLLER_DECLARE_REFERENCE(kind, type, name) type name;
  CONTROLLER_SCENE_REFERENCES(CONTROLLER_DECLARE_REFERENCE)
#undef CONTROLLER_DECLARE_REFERENCE

  // Calls f(name, kind, reference) for every scene reference, in declaration order.
#define CONTROLLER_VISIT_REFERENCE(kind, type, name) f(#name, SceneRefKind::kind, name);
  template <class F>
  void ForEachSceneReference(F&& f) {
    CONTROLLER_SCENE_REFERENCES(CONTROLLER_VISIT_REFERENCE)
  }
  template <class F>
  void ForEachSceneReference(F&& f) const {
    CONTROLLER_SCENE_REFERENCES(CONTROLLER_VISIT_REFERENCE)
  }
#undef CONTROLLER_VISIT_REFERENCE

  // --- looks and sounds, set up with each scene ---
  std::vector<Color> stickColors;
  std::vector<Sprite> onOff;
  Sprite transparentSprite;
  std::vector<std::shared_ptr<const AudioClip>> sounds;
  std::vector<Sprite> doorSprite, wheatSprite, carrotSprite, melonSprite;
  // The pointer hovering the recipe icon in tutorialOver (-1 the mouse, else a finger id): the
  // tooltip follows it.
  int tutorialPointer = -1;
  // The first-game hints of this scene; none in the menu.
  Ref<class FirstGameHints> firstGameHints;

  // The controller of the scene: the one on the main camera's object.
  static Controller* Of(Engine& engine);

  // The player figure and its inventory, as the hub reaches them (core/figure.h,
  // core/player_items.h); none when missing.
  Figure* figure() const;
  PlayerItems* playerItems() const;

  void Awake() override;
  void Update() override;
  // Closing the window, or the app going to the background, during a "Level" whose autosave runs
  // saves first, as the autosave would; without autosave nothing is saved.
  void OnApplicationQuit() override;
  void OnApplicationPause(bool paused) override;

  void PushNotification(const std::string& message, int32_t fontSize);
  // The pause panel is up or a full-screen ad covers the game: the game stands still and game
  // input (walking, jumping, dropping, climbing, edits) does nothing, nor is it kept for later.
  bool Paused() const;
  void GameEnd();
  // Where the figure was when the game last ended.
  Vec2 deathSpot() const {
    return deathSpot_;
  }
  // The block a revived figure is set down above: of the solid blocks with room above them (both
  // cells above free, or one holding a solid block), the nearest to `near` (the first in the
  // world's order among equals); lava and creatures are no ground. Without one, a new grass block
  // at the origin.
  Object* FindClearPosition(Vec2 near);
  void ColorizeStick();
  // The skin panel's preview in the chosen colour, its edges in the contrasting one.
  void ColorizePreview(Object& preview) const;
  // The edge around a figure of that skin colour: dark around a light skin, light around a dark
  // one, so that every skin stands out against the day sky, the night sky and the dark panels.
  static Color EdgeFor(Color skin);
  // Saves the world as it is in this frame. The texts are built and written in the background
  // and the next frame (or lastSaveOk) takes the result: a save that failed shows "GAME NOT
  // SAVED". With announce, one that succeeded shows "GAME SAVED" once it has committed: at once
  // with settleNow (the save button waits for it), else when the result is taken (an autosave).
  // In a browser the result comes in the first frame after the browser's database has the save
  // (or refused it). While saving is off (savingOff) nothing is written, and an announced save
  // says so.
  void SaveGame(bool announce = false, bool settleNow = true);
  // Waits for a save still being written and takes its result.
  void SettleSave();
  void LoadGame();
  void DeleteSaved();

  // The menu's EXPORT: the store as the store tool exports it (its JSON, the saved world with the
  // settings); none when the store holds no saved world.
  std::optional<std::string> SavedWorldJson() const;
  struct ImportResult {
    bool ok = false;
    std::string message;   // for the player: what was done, or why nothing was
    std::string detail;    // the reason in full (the entry of the JSON, the store's error)
    std::string setAside;  // where the world it replaced went; empty when there was none
  };
  // The menu's IMPORT of a file EXPORT wrote (or `blockyard store export`): its saved world must
  // load whole, as LoadGame would check it (saveTemplates), or nothing changes. The saved world it
  // replaces is first copied beside the store ("<store>.replaced-save-N.json", as a damaged
  // save's copy); then the store takes the file's keys in one commit, keeping this device's
  // settings (sound, autosave, hints, skin).
  ImportResult ImportSavedWorld(std::string_view json);
  // The templates a load makes the world from (set by the scene: the menu has none of its own).
  SaveTemplates saveTemplates;
  void RefreshTime();
  // Puts the sound on one of the camera's sound sources, or of the figure's, and plays it (callers
  // decide whether sound is on). Nothing happens when either is missing.
  void PlaySound(Source source, Sound sound);
  void PlaySound(Object& figure, FigureSource source, Sound sound) const;
  // One of the camera's sound sources; none when the scene has no such source.
  AudioSource* source(Source s);
  // A hidden copy of a template under the world container at (x, y, 0), set up as a saved record
  // with that code describes it: `flag` is the passable or ripe field (1 = yes), `facing` a bed's
  // horizontal scale. Fence posts and chest slots are not handled here.
  // `kind` is none for a chicken.
  Object* CopyForRecord(const Object& templ, std::optional<Kind> kind, float x, float y,
                        int32_t flag, float facing);

  // The notifications shown so far, with their frame numbers (state dump); beyond
  // kMaxNotifications the oldest tenth is dropped.
  static constexpr size_t kMaxNotifications = 1000;
  struct Notification {
    uint64_t frame;
    std::string message;
    int32_t fontSize;
  };
  const std::vector<Notification>& notifications() const {
    return notifications_;
  }
  // Which record of the saved world stopped the last load, or -1 when it ran to the end (state
  // dump).
  int lastLoadStoppedAt() const {
    return loadStoppedAt_;
  }
  // Whether the last save reached the disk; waits for one still being written (in a browser,
  // one whose write to the browser's database has not ended yet counts as the last one's).
  bool lastSaveOk() {
    SettleSave();
    return lastSaveOk_;
  }
  // Whether this scene writes no save: the store is read-only, or a damaged save could not be
  // kept aside (saving would replace the only copy of it).
  bool savingOff() const {
    return savingOff_;
  }
  // Where the last load that stopped early kept the whole saved game; empty when none was kept.
  const std::string& keptDamagedSave() const {
    return keptDamagedSave_;
  }

 private:
  Routine AutoSave();
  // One autosave: "GAME SAVED" and the save, unless the game has ended.
  void AutoSaveNow();
  Routine LoadingTimer();
  Routine ClockTick();
  Routine WaitAndGlobalTimer();
  Routine CallShowGameEnd();

  // Loading, after the texts are parsed (core/saved_game.h). Each restores what one part of the
  // save describes; a record that cannot be made in this world answers false.
  bool RestoreRecord(const struct SavedRecord& record);
  // Restores a fence post and its connectors; false when it cannot be made.
  bool RestoreFencePost(Kind post, float x, float y);
  // A loose item of the save, at rest where it lay; false when its kind has no item template.
  bool RestoreItem(const struct SavedItem& item);
  // The slots read and their buttons; the selection is drawn only when every slot was read.
  void RestoreInventory(PlayerItems& inv, const struct SavedInventory& saved);
  // The player and the camera that follows it.
  void RestorePlayerPosition(float x, float y);

  // Copies the saved game aside when a load stops at a damaged record (LoadGame).
  void KeepDamagedSave(const SettingsStore& store);

  GameState* state_;
  std::vector<Notification> notifications_;
  std::string loadNotice_;  // shown once the loading cover has gone
  std::string keptDamagedSave_;
  int loadStoppedAt_ = -1;
  Vec2 deathSpot_;
  bool lastSaveOk_ = true;
  bool savePending_ = false;   // a save is being written in the background
  uint64_t saveFrame_ = 0;     // the frame it was taken in
  bool announceSave_ = false;  // and says "GAME SAVED" when it has been
  bool autoSaving_ = false;    // this "Level" started its autosave
  bool savingOff_ = false;     // see savingOff()
};
