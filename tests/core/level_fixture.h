/*
 * Gives tests a whole scene in memory, with no scene files or disk. Constructing the fixture opens
 * an in-memory store, hands it to the engine, then registers and loads a hand-built scene whose
 * callback fills in the fixture's pointers. Tests then copy templates into the world, call the
 * controller, step frames and read the results from the store, the state or the world's children.
 * Much of the scene is addressed by child index, so the order in which objects are created matters
 * as much as their names.
 */
#pragma once
// A small "Level": a controller on the main camera, hidden block templates for the kinds the
// tests use, a chicken template, a world container and a player with an inventory.
#include <memory>
#include <string>

#include "core/controller.h"
#include "core/game_state.h"
#include "core/layout.h"
#include "core/sounds.h"
#include "inventory/chest.h"
#include "inventory/inventory.h"
#include "platform/audio/audio_source.h"
#include "platform/objects/engine.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/store/settings_store.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "player/player.h"
#include "world/grow_item.h"

// Members are destroyed in reverse order, so the engine goes before the state and the store it was
// given; keep both declared above it. The scene callback captures this, so a fixture must stay at
// its address.
struct LevelFixture {
  std::unique_ptr<SettingsStore> store = SettingsStore::OpenInMemory();
  GameState state;  // the engine's run's
  Engine engine;
  Controller* controller = nullptr;
  Object* player = nullptr;
  Inventory* inventory = nullptr;
  Object* world = nullptr;

  // With build false the object pointers stay null, and Place or PlaceChicken may be called only
  // after Build.
  explicit LevelFixture(bool build = true) {
    engine.SetStore(store.get());
    if (build) Build();
  }

  // A slot button: its icon and its count.
  Object* SlotButton(Engine& e, Object* parent, const std::string& name) {
    Object* b = e.CreateObject(name, parent);
    e.CreateObject(name + "Icon", b)->AddComponent<UiImage>();
    e.CreateObject(name + "Count", b)->AddComponent<UiText>();
    return b;
  }
  // The short bar (slots 0-5 and the frame) and the long page (slots 7-27 after its first
  // children), as the slot drawing addresses them.
  void BuildSlots(Engine& e) {
    // Sized up front because both loops assign by index. Entries neither loop reaches stay null:
    // with slots 0-5 and 7-27, those are 6 and 28.
    controller->invButtons.assign(29, nullptr);
    Object* bar = e.CreateObject("ShortInventory");
    for (size_t i = 0; i < layout::short_bar::kSlots; ++i)
      controller->invButtons[i] = SlotButton(e, bar, "InvSlot" + std::to_string(i));
    controller->shortInvFrame = e.CreateObject("ShortInvFrame", bar);
    Object* page = e.CreateObject("LongInventory");
    // Fillers push the first slot button to child index kFirstSlotChild.
    for (size_t i = 0; i < layout::long_page::kFirstSlotChild; ++i) e.CreateObject("part", page);
    for (size_t i = layout::long_page::kFirstSlot; i <= layout::long_page::kLastSlot; ++i)
      controller->invButtons[i] = SlotButton(e, page, "InvSlot" + std::to_string(i));
    page->SetActive(false);
    controller->longInventory = page;
  }

  // Pass collider as false when the caller adds one of its own size, or wants none. The box is
  // 1.58 wide, so blocks placed 1.6 apart keep a 0.02 gap.
  Object* Template(Object* parent, const std::string& name, bool collider = true) {
    Object* t = engine.CreateObject(name, parent);
    t->tag = "block";
    t->AddComponent<SpriteRenderer>(Sprite::Solid(name, 16, 16, 0x808080ff));
    if (collider) t->AddComponent<BoxCollider>(Vec2{1.58f, 1.58f});
    t->SetActive(false);
    return t;
  }

  // Builds the scene the way the scene loader does: everything exists before anything wakes.
  void Build() {
    engine.RegisterScene("Level", [this](Engine& e) {
      Object* cam = e.CreateObject("Main Camera");
      cam->tag = "MainCamera";
      cam->AddComponent<Camera>();
      Object* blocks = e.CreateObject("blocksOri");
      // A template's child index is its kind's code: Place(41, ...) copies child 41, the fence
      // post. Codes without a case still get a child, which keeps later ones from shifting down.
      for (int i = 0; i <= 60; ++i) {
        Object* t = Template(blocks, "unused" + std::to_string(i), false);
        switch (i) {
          case 0:
            t->name = "grass";
            t->AddComponent<BoxCollider>(Vec2{1.58f, 1.58f});
            break;
          case 1:
            t->name = "dirt";
            t->AddComponent<BoxCollider>(Vec2{1.58f, 1.58f});
            break;
          case 2:
            t->name = "wood";
            t->AddComponent<BoxCollider>(Vec2{1.58f, 1.58f});
            break;
          case 9:
            t->name = "chest";
            t->AddComponent<BoxCollider>(Vec2{1.58f, 1.58f});
            t->AddComponent<Chest>();
            break;
          case 37:
            t->name = "wheat";
            // A trigger, unlike the other boxes here, so wheat does not block movement.
            t->AddComponent<BoxCollider>(Vec2{1.2f, 1.2f})->SetTrigger(true);
            t->AddComponent<GrowItem>();
            break;
          case 41:
            t->name = "woodFence";
            t->AddComponent<BoxCollider>(Vec2{0.5f, 1.58f});
            break;
          case 42:
            t->name = "woodFence2";
            break;
          case 59:
            t->name = "bed";
            t->AddComponent<BoxCollider>(Vec2{1.58f, 0.8f});
            break;
          default:
            break;
        }
      }
      Object* animals = e.CreateObject("animalsFolder");
      Template(animals, "chicken");
      Object* items = e.CreateObject("itemsOri");
      for (int i = 0; i <= 60; ++i) Template(items, "item" + std::to_string(i), false);
      world = e.CreateObject("blocksCreated");
      player = e.CreateObject("MAN1");
      // The figure's parts up to its health bar (the bar scales with health).
      for (const char* part : {"Hips", "LegL", "LegR"}) e.CreateObject(part, player);
      // Comes after the three body parts, which makes it child 3 of the player.
      Object* holder = e.CreateObject("HealthBar", player);
      e.CreateObject("HealthBarBack", holder);
      e.CreateObject("HealthBarFill", holder);
      player->AddComponent<Player>();
      inventory = player->AddComponent<Inventory>();
      for (size_t i = 0; i < std::size(kFigureSourceClips); ++i)
        player->AddComponent<AudioSource>();
      for (size_t i = 0; i < std::size(kSourceClips); ++i) cam->AddComponent<AudioSource>();
      controller = cam->AddComponent<Controller>(state);
      // One null entry per clip keeps every clip index in range.
      controller->sounds.assign(std::size(kSoundClips), nullptr);  // silent clips
      for (const char* button :
           {"JumpButton", "EatButton", "LadderButton", "DropButton", "SleepButton"})
        controller->buttonsUI.push_back(e.CreateObject(button));
      // Writes through controller, so it has to follow the AddComponent call that sets it.
      BuildSlots(e);
      // The banner (an accent line, then the message) and the day and clock texts.
      Object* banner = e.CreateObject("ErrorNotification");
      e.CreateObject("ErrorNotificationAccent", banner);
      e.CreateObject("ErrorNotificationText", banner)->AddComponent<UiText>();
      controller->errorNotificationUI = banner;
      controller->dayCountText = e.CreateObject("DayText")->AddComponent<UiText>();
      controller->timeCountText = e.CreateObject("TimeText")->AddComponent<UiText>();
      controller->blocksOri = blocks;
      controller->itemsOri = items;
      controller->animalsFolder = animals;
      controller->blocksCreated = world;
      controller->player = player;
      // Index 1 is the ripe sprite, which a loaded wheat record with flag 1 shows.
      controller->wheatSprite = {Sprite::Solid("wheat0", 16, 16, 0x00ff00ff),
                                 Sprite::Solid("wheat1", 16, 16, 0xffff00ff)};
    });
    engine.LoadSceneNow("Level");
  }

  // A block of a kind at a cell, as placement would make it.
  Object* Place(int index, float x, float y) {
    // Fence posts (41) get z -5 and other kinds 0, so Place(37, 0, 1.6f) puts wheat at (0, 1.6,
    // 0).
    Object* copy = engine.Instantiate(*controller->blocksOri->child(static_cast<size_t>(index)),
                                      Vec3{x, y, index == 41 ? -5.0f : 0.0f}, world);
    // Templates are inactive, so the copy has to be switched on.
    copy->SetActive(true);
    return copy;
  }
  Object* PlaceChicken(float x, float y) {
    Object* copy = engine.Instantiate(*controller->animalsFolder->child(0), Vec3{x, y, 0}, world);
    copy->SetActive(true);
    return copy;
  }
  // Advances a sixtieth of a second. Tests run one after a load before counting children, since
  // the old world is removed only at the end of the frame.
  void Frame() { engine.Frame(1.0 / 60.0); }
};
