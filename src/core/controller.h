#pragma once
// The spine of each scene: sits on the main camera's object, holds the scene's template
// containers, panels and texts, keeps the shared game state across scene loads, starts the scene
// (settings, saved game, timed routines) and offers the services many components call: banner
// notifications, the game end, the revive position, the skin colouring, saving and loading.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/kinds.h"
#include "core/sounds.h"
#include "platform/audio_clip.h"
#include "platform/component.h"
#include "platform/math_types.h"
#include "platform/object.h"
#include "platform/sprite.h"

class Engine;
class Chest;
class Inventory;
class Player;
class UiText;
class AudioSource;

class Controller : public Behaviour {
 public:
  COMPONENT_CLONE(Controller)
  // Its start-up runs before every other object's of the scene.
  int ExecutionOrder() const override { return -2000; }
  void RemapReferences(const RefMap& map) override;

  // --- shared game state: one copy for the whole run, kept across scene loads ---
  static inline bool globalSound = true;
  static inline bool globalAutoSave = true;
  static inline int32_t globalCoins = 0;
  static inline int32_t globalScore = 0;
  static inline int32_t globalColor = 0;
  static inline bool globalLoaded = false;
  static inline bool globalFinish = false;
  static inline bool globalStarted = false;
  static inline int32_t globalInvSelect = 0;
  static inline float time = 12;
  static inline int32_t dayCount = 1;
  // Back to the values of a fresh program start (tests).
  static void ResetSharedState();

  // --- scene references, set up with each scene (a field a scene does not use stays empty) ---
  std::vector<Color> stickColors;
  ObjRef player;
  ObjRef animalsFolder, blocksCreated, blocksOri, itemsOri;
  ObjRef pauseUI, sleepUI, errorNotificationUI, loadingUI, gameEndUI, settingsUI, skinUI;
  std::vector<Sprite> onOff;
  Sprite transparentSprite;
  ObjRef blockCursor, explosion;
  Ref<UiText> dayCountText, timeCountText;
  std::vector<std::shared_ptr<const AudioClip>> sounds;
  std::vector<ObjRef> buttonsUI;
  std::vector<Sprite> doorSprite, wheatSprite, carrotSprite, melonSprite;
  ObjRef moverInventory, tutorialCraft, tutorialOver;
  std::vector<ObjRef> invButtons, cheButtons;
  ObjRef longInventory, chestInventory, furnaceInventory, craftingInventory, shortInvFrame;

  // The controller of the scene: the one on the main camera's object.
  static Controller* Of(Engine& engine);

  // The player figure's components, and the chest it touches; none when missing.
  Player* playerComponent() const;
  Inventory* playerInventory() const;
  Chest* openChest() const;

  void Awake() override;
  void Update() override;

  void PushNotification(const std::string& message, int32_t fontSize);
  void GameEnd();
  Object* FindClearPosition();
  void ColorizeStick();
  void SaveGame();
  void LoadGame();
  void DeleteSaved();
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

  // The notifications shown so far, with their frame numbers (state dump).
  struct Notification {
    uint64_t frame;
    std::string message;
    int32_t fontSize;
  };
  const std::vector<Notification>& notifications() const { return notifications_; }
  // Which record of the saved world stopped the last load, or -1 when it ran to the end (state
  // dump).
  int lastLoadStoppedAt() const { return loadStoppedAt_; }
  bool lastSaveOk() const { return lastSaveOk_; }

 private:
  Routine AutoSave();
  Routine LoadingTimer();
  Routine ClockTick();
  Routine WaitAndGlobalTimer();
  Routine CallShowGameEnd();

  // Restores a fence post and its connectors; false when it cannot be made.
  bool RestoreFencePost(Kind post, float x, float y);

  std::vector<Notification> notifications_;
  int loadStoppedAt_ = -1;
  bool lastSaveOk_ = true;
};
