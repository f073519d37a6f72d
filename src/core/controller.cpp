#include "core/controller.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/clock_text.h"
#include "core/figure.h"
#include "core/layout.h"
#include "core/player_items.h"
#include "core/recipe_tooltip.h"
#include "core/text_width.h"
#include "platform/ads/ads_sdk.h"
#include "platform/audio/audio_source.h"
#include "platform/objects/engine.h"
#include "platform/objects/input.h"
#include "platform/objects/require.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/store/number_text.h"
#include "platform/store/settings_store.h"
#include "platform/system/web_page.h"
#include "platform/ui/animator.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace {

// One overload per field type in the scene reference list; the generic lambda in RemapReferences
// picks among them by type. A new field type there needs an overload here.
void RemapInto(const RefMap& map, ObjRef& r) {
  r = map.Map(r);
}
template <class T>
void RemapInto(const RefMap& map, Ref<T>& r) {
  r = map.Map(r);
}
void RemapInto(const RefMap& map, std::vector<ObjRef>& list) {
  for (ObjRef& r : list) r = map.Map(r);
}

}  // namespace

void Controller::RemapReferences(const RefMap& map) {
  ForEachSceneReference([&map](const char*, SceneRefKind, auto& ref) { RemapInto(map, ref); });
}

Controller* Controller::Of(Engine& engine) {
  Camera* cam = engine.mainCamera();
  return cam ? cam->object().GetComponent<Controller>() : nullptr;
}

Figure* Controller::figure() const {
  const Object* p = player.get();
  return p ? p->GetComponent<Figure>() : nullptr;
}

PlayerItems* Controller::playerItems() const {
  const Object* p = player.get();
  return p ? p->GetComponent<PlayerItems>() : nullptr;
}

namespace {

void PlayOn(AudioSource* src, const std::vector<std::shared_ptr<const AudioClip>>& sounds,
            Sound sound) {
  // The sound's index picks the clip, so the list must be in the order of the Sound enum. A list
  // too short for the index plays nothing.
  if (!REQUIRE(src && Index(sound) < sounds.size())) return;
  src->clip = sounds[Index(sound)];
  src->Play();
}

}  // namespace

// The enum value is the position among the AudioSource components on the camera's object, so their
// order there must match Source.
AudioSource* Controller::source(Source s) {
  return object().GetComponentAt<AudioSource>(Index(s));
}

void Controller::PlaySound(Source s, Sound sound) {
  PlayOn(source(s), sounds, sound);
}

void Controller::PlaySound(Object& figure, FigureSource s, Sound sound) const {
  PlayOn(figure.GetComponentAt<AudioSource>(Index(s)), sounds, sound);
}

// ---------------------------------------------------------------- start-up

void Controller::Awake() {
  GameState& s = state();
  SettingsStore* store = engine().store();
  auto readInt = [store](const char* key, int32_t def) {
    return store ? store->GetInt(key, def) : def;
  };
  s.globalSound = readInt("globalSound", 1) == 1;
  s.globalAutoSave = readInt("globalAutoSave", 1) == 1;
  s.globalHints = readInt("globalHints", 1) == 1;
  s.globalCoins = readInt("globalCoins", 0);
  // A stored colour out of range (an older or edited store) is read as the nearest one.
  s.globalColor = std::clamp(readInt("globalColor", 0), 0, GameState::kLastColor);
  s.globalInvSelect = 0;
  s.globalFinish = false;
  s.globalStarted = false;

  const bool level = engine().sceneName() == "Level";
  if (!level) {
    s.time = static_cast<float>(engine().random().Range(0, 24));
    if (Object* settings = settingsUI.get(); settings && onOff.size() >= 2) {
      for (auto [child, on] : {std::pair{layout::settings_panel::kSoundToggle, s.globalSound},
                               std::pair{layout::settings_panel::kAutoSaveToggle, s.globalAutoSave},
                               std::pair{layout::settings_panel::kHintsToggle, s.globalHints}}) {
        Object* toggle = settings->child(child);
        if (auto* img = toggle ? toggle->GetComponent<UiImage>() : nullptr; REQUIRE(img))
          img->sprite = onOff[on ? 0 : 1];
      }
    }
    Object* skin = skinUI.get();
    Object* preview = skin ? skin->child(layout::skin_panel::kPreview) : nullptr;
    if (preview) ColorizePreview(*preview);
  } else {
    ColorizeStick();
    if (Figure* f = figure()) f->SetHealth(100);
    s.time = 12;
    autoSaving_ = s.globalAutoSave;
    if (autoSaving_) StartRoutine(AutoSave());
    // A browser that keeps nothing of the page: the game plays, and says that it is not saved
    // once the loading cover has gone (a damaged save's notice, set by the load, comes first).
    if (!BrowserStorageProblem().empty())
      loadNotice_ = "SAVING IS OFF - THIS BROWSER KEEPS NO SAVES";
  }
  s.dayCount = 1;
  StartRoutine(ClockTick());
  StartRoutine(LoadingTimer());
  if (level) {
    s.globalLoaded = readInt("globalLoaded", 0) == 1;
    if (s.globalLoaded) {
      s.globalScore = readInt("globalScore", 0);
      LoadGame();
    } else {
      s.globalScore = 0;
    }
    if (store && store->readOnly()) {
      // The game plays on; the player hears once the cover has gone that nothing will be kept.
      savingOff_ = true;
      const std::string why = store->unsavedReason().empty()
                                  ? "THE SAVE FILE IS READ-ONLY - SAVING IS OFF"
                                  : store->unsavedReason();
      loadNotice_ = loadNotice_.empty() ? why : loadNotice_ + "\n" + why;
    }
    StartRoutine(WaitAndGlobalTimer());
  }
  engine().SetTargetFrameRate(240);
}

void Controller::Update() {
  // A save's result is taken in the frame after it, always that one, so a run's notifications
  // do not depend on how fast the disk was; the save had a whole frame to be written.
  if (savePending_ && engine().frameCount() > saveFrame_) SettleSave();
  Object* tip = tutorialCraft.get();
  if (!tutorialOver || !tip) return;
  const Input& in = engine().input();
  std::optional<Vec2> pointer;
  if (tutorialPointer < 0) {
    pointer = in.mousePosition();
  } else {
    for (const Touch& t : in.touches())
      if (t.fingerId == tutorialPointer) pointer = t.position;
  }
  if (!pointer) return;  // the finger has gone: it leaves the icon this frame
  PlaceRecipeTooltip(*this, *pointer);
}

// ---------------------------------------------------------------- routines

Routine Controller::AutoSave() {
  while (true) {
    // The wait comes first, so entering a level does not save at once.
    co_await Wait{80};
    AutoSaveNow();
  }
}

void Controller::AutoSaveNow() {
  if (state().globalFinish || savingOff_) return;
  // "GAME SAVED" only once the commit has landed: in the next frame, or at once when the app is
  // about to stop (SettleSave).
  SaveGame(/*announce=*/true, /*settleNow=*/false);
}

// The app may be stopped or frozen right after these: the save is waited for.
void Controller::OnApplicationQuit() {
  if (autoSaving_) AutoSaveNow();
  SettleSave();
}

void Controller::OnApplicationPause(bool paused) {
  if (paused && autoSaving_) AutoSaveNow();
  SettleSave();
}

Routine Controller::LoadingTimer() {
  co_await Wait{1};
  if (Object* cover = loadingUI.get()) cover->SetActive(false);
  // The exchange empties the notice as it is shown, so it appears once.
  if (!loadNotice_.empty()) PushNotification(std::exchange(loadNotice_, {}), 28);
}

Routine Controller::WaitAndGlobalTimer() {
  co_await Wait{0.2};
  state().globalStarted = true;
}

Routine Controller::ClockTick() {
  GameState& s = state();
  while (true) {
    co_await Wait{0.25};
    s.time += 0.0075f;
    if (s.time >= 24) {
      s.time = 0;
      s.dayCount = s.dayCount == INT32_MAX ? INT32_MIN : s.dayCount + 1;
      const int32_t gain = engine().random().Range(60, 80);
      s.globalScore =
          static_cast<int32_t>(static_cast<uint32_t>(s.globalScore) + static_cast<uint32_t>(gain));
      if (UiText* t = dayCountText.get()) t->text = "DAY " + FormatInt(s.dayCount);
    }
    if (engine().sceneName() == "Level") RefreshTime();
  }
}

Routine Controller::CallShowGameEnd() {
  co_await Wait{0.7};
  // A revive within the wait has ended the game's end already.
  if (!state().globalFinish) co_return;
  if (Object* screen = gameEndUI.get()) {
    for (size_t i : {layout::game_end::kScoreShadow, layout::game_end::kScoreText}) {
      Object* c = screen->child(i);
      if (auto* t = c ? c->GetComponent<UiText>() : nullptr; REQUIRE(t))
        t->text = "SCORE: " + FormatInt(state().globalScore);
    }
    screen->SetActive(true);
  }
}

// ---------------------------------------------------------------- services

void Controller::RefreshTime() {
  UiText* t = timeCountText.get();
  if (!REQUIRE(t)) return;
  t->text = ClockText(state().time);
}

namespace {

// The banner keeps to its strip between the clock and the buttons: a message too long for it (a
// file's path) is drawn smaller rather than over them. The dump keeps the size asked for.
int32_t FittingFontSize(const std::string& message, int32_t fontSize, const RectTransform* box) {
  if (!box || fontSize <= 0) return fontSize;
  constexpr float kLineHeight = 1.165f;  // the font's line height, in ems
  const float lines = static_cast<float>(std::count(message.begin(), message.end(), '\n') + 1);
  const float wide = WidestLinePx(message, static_cast<float>(fontSize));
  float fit = static_cast<float>(fontSize);
  if (wide > box->size.x) fit = fit * box->size.x / wide;
  fit = std::min(fit, box->size.y / (lines * kLineHeight));
  constexpr float kSmallest = 12;
  return static_cast<int32_t>(std::max(kSmallest, std::min(static_cast<float>(fontSize), fit)));
}

}  // namespace

void Controller::PushNotification(const std::string& message, int32_t fontSize) {
  // A long game autosaves without end: the oldest tenth goes once the history is full.
  if (notifications_.size() >= kMaxNotifications) {
    notifications_.erase(notifications_.begin(),
                         notifications_.begin() + std::ptrdiff_t{kMaxNotifications / 10});
  }
  notifications_.push_back({engine().frameCount(), message, fontSize});
  Object* banner = errorNotificationUI.get();
  if (!REQUIRE(banner)) return;
  if (Object* c = banner->child(layout::banner::kText)) {
    if (auto* t = c->GetComponent<UiText>()) {
      t->text = message;
      t->fontSize = FittingFontSize(message, fontSize, c->GetComponent<RectTransform>());
    }
  }
  if (auto* anim = banner->GetComponent<Animator>()) anim->SetTrigger("fade");
}

bool Controller::Paused() const {
  const Object* panel = pauseUI.get();
  return (panel && panel->activeSelf()) || engine().ads().CoversScreen();
}

void Controller::GameEnd() {
  if (state().globalFinish) return;
  PlaySound(Source::GameEnd, Sound::Hurt2);  // plays whatever the sound setting
  state().globalFinish = true;
  // Hiding the figure ends its contacts silently: forget them, or a revived figure would still
  // "touch" the stations it died beside.
  if (Figure* f = figure()) f->ForgetContacts();
  if (Object* p = player.get()) {
    deathSpot_ = {p->position().x, p->position().y};
    p->SetActive(false);
  }
  DeleteSaved();
  StartRoutine(CallShowGameEnd());
}

Object* Controller::FindClearPosition(Vec2 near) {
  Physics& physics = engine().physics();
  Object* nearest = nullptr;
  float nearestDistance = 0;
  for (Object* block : engine().FindObjectsWithTag("block")) {
    const Collider* own = block->GetComponent<Collider>();
    if (own && own->isTrigger()) continue;
    // Set down on lava the figure burns at once; it passes through a chicken.
    if (IsCopyOf(block->name, Kind::Lava) || block->layer == kinds::kCreatureLayer) continue;
    const Vec3 p = block->position();
    const Collider* above = physics.OverlapBoxFirst({p.x, p.y + 1.6f}, {0.3f, 0.3f});
    const Collider* twoAbove = physics.OverlapBoxFirst({p.x, p.y + 3.2f}, {0.3f, 0.3f});
    const Collider* only = above ? (twoAbove ? nullptr : above) : twoAbove;
    if ((above || twoAbove) && !(only && !only->isTrigger())) continue;
    const float distance = Distance({p.x, p.y}, near);
    if (!nearest || distance < nearestDistance) {
      nearest = block;
      nearestDistance = distance;
    }
  }
  if (nearest) return nearest;
  Object* templates = blocksOri.get();
  Object* grass = templates ? templates->child(Index(Kind::Grass)) : nullptr;
  if (!REQUIRE(grass)) return nullptr;
  Object* copy = engine().Instantiate(*grass, Vec3{0, 0, 0}, blocksCreated.get());
  copy->SetActive(true);
  return copy;
}

Color Controller::EdgeFor(Color skin) {
  const float luminance = 0.2126f * skin.r + 0.7152f * skin.g + 0.0722f * skin.b;
  return luminance >= 0.5f ? Color{0.08f, 0.08f, 0.1f, 1} : Color{0.92f, 0.93f, 0.96f, 1};
}

void Controller::ColorizePreview(Object& preview) const {
  const int32_t color = state().globalColor;
  if (color < 0 || static_cast<size_t>(color) >= stickColors.size()) return;
  const Color c = stickColors[static_cast<size_t>(color)];
  for (size_t i = layout::skin_panel::kFirstTintedPart; i < preview.childCount(); ++i) {
    if (auto* img = preview.child(i)->GetComponent<UiImage>()) img->color = c;
  }
  // The edges lie on the frame, behind the parts.
  if (Object* frame = preview.child(layout::skin_panel::kFrame)) {
    for (Object* edge : frame->children()) {
      if (auto* img = edge->GetComponent<UiImage>()) img->color = EdgeFor(c);
    }
  }
}

void Controller::ColorizeStick() {
  Object* p = player.get();
  const int32_t color = state().globalColor;
  if (!p || color < 0 || static_cast<size_t>(color) >= stickColors.size()) return;
  const Color c = stickColors[static_cast<size_t>(color)];
  using namespace layout::figure;
  const Object* parts[] = {p->ChildAt({kHips}),
                           p->ChildAt({kHips, kChest}),
                           p->ChildAt({kHips, kChest, kHead}),
                           p->ChildAt({kHips, kChest, kArmL}),
                           p->ChildAt({kHips, kChest, kArmL, kForearm}),
                           p->ChildAt({kHips, kChest, kArmR}),
                           p->ChildAt({kHips, kChest, kArmR, kForearm}),
                           p->ChildAt({kLegL}),
                           p->ChildAt({kLegL, kShin}),
                           p->ChildAt({kLegR}),
                           p->ChildAt({kLegR, kShin})};
  for (const Object* part : parts) {
    if (auto* s = part ? part->GetComponent<SpriteRenderer>() : nullptr) s->color = c;
    // The elbow and knee dots of the lower segments take the colour too.
    const Object* joint = part ? part->Find(kJointName) : nullptr;
    if (auto* s = joint ? joint->GetComponent<SpriteRenderer>() : nullptr) s->color = c;
    const Object* edge = part ? part->Find(kEdgeName) : nullptr;
    if (auto* s = edge ? edge->GetComponent<SpriteRenderer>() : nullptr) s->color = EdgeFor(c);
  }
}
