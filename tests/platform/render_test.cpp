// Sprites, the camera, the render world's culling and the offscreen renderer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/drawing/renderer.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/pixel_art.h"
#include "platform/render/png_codec.h"
#include "platform/render/render_world.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace {

constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kWhite = 0xFFFFFFFF;

// A camera on an object tagged "MainCamera" at (x, y).
Camera* AddCamera(Engine& e, Vec2 at = {}, float size = 7.2f) {
  Object* o = e.CreateObject("Main Camera");
  o->tag = "MainCamera";
  o->SetPosition({at.x, at.y, -10});
  Camera* cam = o->AddComponent<Camera>();
  cam->orthographicSize = size;
  return cam;
}

SpriteRenderer* AddSprite(Engine& e, const Sprite& s, Vec3 at, Color tint = {}) {
  Object* o = e.CreateObject("sprite");
  o->SetPosition(at);
  return o->AddComponent<SpriteRenderer>(s, tint);
}

std::string TempDir(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("blockyard_render_" + std::to_string(getpid()) + "_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::unique_ptr<Renderer> Offscreen(Engine& e) {
  std::string error;
  auto r = Renderer::CreateOffscreen(int(e.screenSize().x), int(e.screenSize().y), &error);
  EXPECT_TRUE(r) << error;
  return r;
}

// ---------------------------------------------------------------- sprites

TEST(Sprites, WorldSizeFollowsPixelsPerUnitAndRegistryReportsMissingNames) {
  Engine engine;
  Sprites& sprites = engine.renderWorld().sprites();
  PixelImage block{16, 16, std::vector<uint32_t>(256, kRed)};
  Sprite s = sprites.Add("dirt", block);
  EXPECT_FLOAT_EQ(s.worldSize().x, 1.6f);
  EXPECT_FLOAT_EQ(s.worldSize().y, 1.6f);
  EXPECT_TRUE(s.asset()->opaque);
  EXPECT_EQ(sprites.Get("dirt"), s);

  std::string error;
  Sprite none = sprites.Get("nope", &error);
  EXPECT_FALSE(none);
  EXPECT_EQ(error, "no sprite named 'nope'");
  EXPECT_EQ(none.width(), 0);
  EXPECT_EQ(none.PixelAt(0, 0), 0u);

  // Short pixel lists are padded with transparent pixels; the image is not opaque then.
  Sprite partial = Sprite::FromPixels("p", 2, 2, {kRed});
  EXPECT_EQ(partial.PixelAt(0, 0), kRed);
  EXPECT_EQ(partial.PixelAt(1, 1), 0u);
  EXPECT_FALSE(partial.asset()->opaque);
}

TEST(Sprites, LoadsTheArtFolderAndKeepsNothingOnError) {
  const std::string dir = TempDir("art");
  std::ofstream(dir + "/palettes.art") << "palette base\nr FF0000\nb 0000FF\n";
  std::ofstream(dir + "/blocks.art") << "sprite flag 2x2 palette base\nrb\n.r\n";
  Sprites sprites;
  ASSERT_EQ(sprites.LoadFolder(dir), "");
  const Sprite flag = sprites.Get("flag");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag.width(), 2);
  EXPECT_EQ(flag.PixelAt(1, 0), kBlue);
  EXPECT_EQ(flag.PixelAt(0, 1), 0u);

  std::ofstream(dir + "/broken.art") << "sprite bad 2x1 palette base\nr\n";
  Sprites other;
  const std::string error = other.LoadFolder(dir);
  EXPECT_NE(error.find("broken.art:"), std::string::npos) << error;
  EXPECT_EQ(other.size(), 0u);
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- camera

TEST(Camera, ScreenAndWorldConvertBothWays) {
  struct Case {
    Vec2 camera;
    float size;
    int w, h;
  };
  const Case cases[] = {
      {{0, 0}, 7.2f, 1280, 720},
      {{12.5f, -40}, 7.2f, 1280, 720},
      {{-3, 8}, 3, 800, 600},
      {{100, 100}, 20, 720, 1280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.camera.x << "," << c.camera.y << " size " << c.size << " "
                                    << c.w << "x" << c.h);
    Engine engine({.screenWidth = c.w, .screenHeight = c.h});
    Camera* cam = AddCamera(engine, c.camera, c.size);
    const float halfH = c.size, halfW = c.size * float(c.w) / float(c.h);

    // The screen centre is the camera; the top-left pixel is the view's top-left corner.
    const Vec2 centre = cam->ScreenToWorld({c.w / 2.0f, c.h / 2.0f});
    EXPECT_NEAR(centre.x, c.camera.x, 1e-4);
    EXPECT_NEAR(centre.y, c.camera.y, 1e-4);
    const Vec2 topLeft = cam->ScreenToWorld({0, 0});
    EXPECT_NEAR(topLeft.x, c.camera.x - halfW, 1e-4);
    EXPECT_NEAR(topLeft.y, c.camera.y + halfH, 1e-4);
    const Vec2 bottomRight = cam->ScreenToWorld({float(c.w), float(c.h)});
    EXPECT_NEAR(bottomRight.x, c.camera.x + halfW, 1e-4);
    EXPECT_NEAR(bottomRight.y, c.camera.y - halfH, 1e-4);

    const Rect view = cam->ViewRect();
    EXPECT_NEAR(view.x, c.camera.x - halfW, 1e-4);
    EXPECT_NEAR(view.y, c.camera.y - halfH, 1e-4);
    EXPECT_NEAR(view.w, 2 * halfW, 1e-4);
    EXPECT_NEAR(view.h, 2 * halfH, 1e-4);

    // One unit up in the world is PixelsPerUnit pixels up (smaller y) on screen.
    const Vec2 a = cam->WorldToScreen(c.camera);
    const Vec2 b = cam->WorldToScreen({c.camera.x, c.camera.y + 1});
    EXPECT_NEAR(a.y - b.y, float(c.h) / (2 * c.size), 1e-3);

    for (Vec2 p : {Vec2{0, 0}, Vec2{17.3f, 5}, Vec2{float(c.w) - 1, float(c.h) - 1}}) {
      const Vec2 back = cam->WorldToScreen(cam->ScreenToWorld(p));
      EXPECT_NEAR(back.x, p.x, 1e-2);
      EXPECT_NEAR(back.y, p.y, 1e-2);
    }
    // The engine converts through the main camera.
    const Vec2 viaEngine = engine.ScreenToWorld({0, 0});
    EXPECT_NEAR(viaEngine.x, topLeft.x, 1e-5);
  }
}

TEST(Camera, DefaultViewShowsNineCellsOfHeight) {
  Engine engine;  // 1280x720
  Camera* cam = AddCamera(engine);
  EXPECT_NEAR(cam->ViewRect().h / 1.6f, 9, 1e-4);
  EXPECT_NEAR(cam->ViewRect().w / 1.6f, 16, 1e-4);
  const Vec2 origin = cam->WorldToScreen({0, 0});
  EXPECT_FLOAT_EQ(origin.x, 640);
  EXPECT_FLOAT_EQ(origin.y, 360);
}

TEST(Camera, RenderWorldFindsTheSameMainCameraAsTheEngine) {
  Engine engine;
  Object* other = engine.CreateObject("Minimap");
  other->AddComponent<Camera>();  // not tagged
  Camera* first = AddCamera(engine);
  Camera* second = AddCamera(engine, {5, 5});
  EXPECT_EQ(engine.renderWorld().mainCamera(), first);
  EXPECT_EQ(engine.mainCamera(), first);
  first->object().SetActive(false);
  EXPECT_EQ(engine.renderWorld().mainCamera(), second);
  EXPECT_EQ(engine.mainCamera(), second);
  engine.DestroyImmediate(&second->object());
  EXPECT_EQ(engine.renderWorld().mainCamera(), nullptr);
  first->object().SetActive(true);
  EXPECT_EQ(engine.renderWorld().mainCamera(), first);
}

// ---------------------------------------------------------------- culling

TEST(RenderWorld, DrawsOnlyWhatTheCameraSeesAndRefilesMovedSprites) {
  Engine engine;
  Camera* cam = AddCamera(engine);  // view x -12.8..12.8, y -7.2..7.2
  const Sprite block = Sprite::Solid("b", 16, 16, kRed);
  // A row of blocks from x = -160 to 160: only those within the view are drawn.
  std::vector<SpriteRenderer*> row;
  for (int i = -100; i <= 100; ++i) row.push_back(AddSprite(engine, block, {i * 1.6f, 0, 0}));
  RenderWorld& world = engine.renderWorld();
  const auto& seen = world.CollectVisible(cam->ViewRect());
  // Centres at multiples of 1.6 whose 1.6-wide box meets (-12.8, 12.8): |i| <= 8.
  EXPECT_EQ(seen.size(), 17u);
  EXPECT_EQ(world.stats().registered, 201u);
  EXPECT_LT(world.stats().considered, 201u / 2);  // far cells are never looked at

  // Moving a far block by code brings it into view; moving a near one out removes it.
  SpriteRenderer* far = row.front();
  far->object().SetPosition({0, 3.2f, 0});
  SpriteRenderer* near = row[100];
  near->object().SetPosition({50, 50, 0});
  const auto& after = world.CollectVisible(cam->ViewRect());
  EXPECT_EQ(after.size(), 17u);
  EXPECT_NE(std::find(after.begin(), after.end(), far), after.end());
  EXPECT_EQ(std::find(after.begin(), after.end(), near), after.end());

  // A parent's move reaches its children's sprites.
  Object* holder = engine.CreateObject("holder");
  holder->SetPosition({300, 0, 0});
  Object* child = engine.CreateObject("child", holder);
  SpriteRenderer* childSprite = child->AddComponent<SpriteRenderer>(block);
  const auto& before = world.CollectVisible(cam->ViewRect());
  EXPECT_EQ(std::find(before.begin(), before.end(), childSprite), before.end());
  holder->SetPosition({1, 1, 0});
  const auto& moved = world.CollectVisible(cam->ViewRect());
  EXPECT_NE(std::find(moved.begin(), moved.end(), childSprite), moved.end());

  // Hidden objects, disabled renderers and sprites without an image are not drawn.
  child->SetActive(false);
  far->SetEnabled(false);
  row[99]->SetSprite({});
  row[101]->color.a = 0;
  const auto& hidden = world.CollectVisible(cam->ViewRect());
  for (SpriteRenderer* s : {childSprite, far, row[99], row[101]}) {
    EXPECT_EQ(std::find(hidden.begin(), hidden.end(), s), hidden.end());
  }
  EXPECT_EQ(hidden.size(), 14u);
}

TEST(RenderWorld, DynamicSpritesAreFoundWhereverTheyWereMovedWithoutNotice) {
  Engine engine;
  Camera* cam = AddCamera(engine);
  const Sprite block = Sprite::Solid("b", 16, 16, kRed);
  // Far blocks in many cells, so the query looks only at the cells around the view.
  for (int k = 0; k < 10; ++k) AddSprite(engine, block, {200 + 16.0f * k, 0, 0});
  SpriteRenderer* still = AddSprite(engine, block, {100, 0, 0});
  SpriteRenderer* body = AddSprite(engine, block, {100, 0, 0});
  body->SetDynamic(true);
  RenderWorld& world = engine.renderWorld();
  EXPECT_TRUE(world.CollectVisible(cam->ViewRect()).empty());
  EXPECT_EQ(world.stats().alwaysChecked, 1u);

  // Physics writes poses without OnTransformChanged: a static sprite is still looked for where it
  // was filed, a dynamic one wherever it is.
  still->object().SetPoseFromPhysics({0, 0}, 0);
  body->object().SetPoseFromPhysics({0, 0}, 0);
  const auto& seen = world.CollectVisible(cam->ViewRect());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], body);

  // A sprite bigger than a cell (a sky) is checked every frame wherever it is filed.
  SpriteRenderer* sky = AddSprite(engine, Sprite::Solid("sky", 400, 300, kBlue), {0, 0, 5});
  world.CollectVisible(cam->ViewRect());
  EXPECT_EQ(world.stats().alwaysChecked, 2u);
  EXPECT_EQ(world.CollectVisible(cam->ViewRect()).front(), sky);  // farthest first
}

TEST(RenderWorld, SpritesUnderARigidbodyFollowTheBody) {
  Engine engine;
  Camera* cam = AddCamera(engine);
  const Sprite block = Sprite::Solid("b", 16, 16, kRed);
  for (int k = 0; k < 10; ++k) AddSprite(engine, block, {200 + 16.0f * k, 0, 0});
  // A body far to the right, flying left at 100 units/s; its sprite is on a child, and the body
  // is added after the sprite (as a builder might).
  Object* chicken = engine.CreateObject("chicken");
  chicken->SetPosition({100, 0, 0});
  Object* look = engine.CreateObject("look", chicken);
  SpriteRenderer* sprite = look->AddComponent<SpriteRenderer>(block);
  Rigidbody* body = chicken->AddComponent<Rigidbody>();
  body->SetGravityScale(0);
  body->SetVelocity({-100, 0});
  RenderWorld& world = engine.renderWorld();
  EXPECT_TRUE(world.CollectVisible(cam->ViewRect()).empty());
  for (int i = 0; i < 50; ++i) engine.Frame(0.02);  // one second of physics
  ASSERT_NEAR(chicken->position().x, 0, 0.5f);
  const auto& seen = world.CollectVisible(cam->ViewRect());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], sprite);
}

TEST(RenderWorld, DrawOrderIsDepthThenSortingOrderThenCreation) {
  Engine engine;
  Camera* cam = AddCamera(engine);
  const Sprite s = Sprite::Solid("s", 4, 4, kRed);
  struct Case {
    const char* name;
    float z;
    int order;
  };
  // Listed in creation order; expected draw order: far (z 2), then z 0 by order, then creation.
  const Case cases[] = {{"near-late", -1, 0}, {"mid-b", 0, 5},   {"far", 2, 100},
                        {"mid-a1", 0, -3},    {"mid-a2", 0, -3}, {"mid-c", 0, 9}};
  for (const Case& c : cases) {
    SpriteRenderer* r = AddSprite(engine, s, {0, 0, c.z});
    r->object().name = c.name;
    r->sortingOrder = c.order;
  }
  std::vector<std::string> order;
  for (SpriteRenderer* r : engine.renderWorld().CollectVisible(cam->ViewRect())) {
    order.push_back(r->object().name);
  }
  EXPECT_EQ(order,
            (std::vector<std::string>{"far", "mid-a1", "mid-a2", "mid-b", "mid-c", "near-late"}));
}

// ---------------------------------------------------------------- offscreen drawing

// A 200x100 screen with a camera of size 5 at the origin: 10 pixels per world unit, so a sprite
// pixel of the default 10 pixels per unit is one screen pixel; world (0, 0) is pixel (100, 50).
class Scene : public testing::Test {
 protected:
  Scene() : engine_({.screenWidth = 200, .screenHeight = 100}) {
    cam_ = AddCamera(engine_, {}, 5);
    cam_->backgroundColor = {0, 0, 0, 1};
  }
  uint32_t At(Renderer& r, int x, int y) { return r.PixelAt(x, y); }
  Engine engine_;
  Camera* cam_;
};

TEST_F(Scene, DrawsSpritesWithTintVisibilityAndDepth) {
  // Red 20x20 at (-5, 0), in front; blue 20x20 at (-4, 0), behind it: they overlap on x -5..-3.
  AddSprite(engine_, Sprite::Solid("red", 20, 20, kRed), {-5, 0, 0});
  AddSprite(engine_, Sprite::Solid("blue", 20, 20, kBlue), {-4, 0, 1});
  // A white sprite tinted green at half alpha over black gives half green.
  AddSprite(engine_, Sprite::Solid("white", 10, 10, kWhite), {5, 0, 0}, {0, 1, 0, 1});
  SpriteRenderer* faded = AddSprite(engine_, Sprite::Solid("w2", 10, 10, kWhite), {5, 3, 0});
  faded->color = {1, 1, 1, 0.5f};
  SpriteRenderer* hidden = AddSprite(engine_, Sprite::Solid("w3", 10, 10, kWhite), {8, -3, 0});
  hidden->object().SetActive(false);

  auto r = Offscreen(engine_);
  ASSERT_TRUE(r);
  r->Render(engine_);
  // Red covers pixel columns 40..59, blue 50..69.
  EXPECT_EQ(At(*r, 55, 50), kRed);     // both cover it, red is nearer
  EXPECT_EQ(At(*r, 45, 50), kRed);     // red only
  EXPECT_EQ(At(*r, 65, 50), kBlue);    // blue only
  EXPECT_EQ(At(*r, 150, 50), kGreen);  // tinted
  const uint32_t half = At(*r, 150, 20);
  EXPECT_NEAR(int(half >> 24), 128, 2);  // half white over black
  EXPECT_EQ(half & 0xFFu, 0xFFu);
  EXPECT_EQ(At(*r, 180, 80), 0x000000FFu);  // hidden: background
  EXPECT_EQ(At(*r, 100, 90), 0x000000FFu);
  EXPECT_EQ(r->stats().spritesDrawn, 4u);

  // Edges: the red sprite covers x -6..-4, i.e. pixels 40..59, exactly.
  EXPECT_EQ(At(*r, 39, 50), 0x000000FFu);
  EXPECT_EQ(At(*r, 40, 50), kRed);
  // Row 40 is world y 1 - 0.1: the top row of both 2-unit-high sprites.
  EXPECT_EQ(At(*r, 45, 40), kRed);
  EXPECT_EQ(At(*r, 45, 39), 0x000000FFu);

  // The hidden one shown again, the tint changed: the next frame shows both.
  hidden->object().SetActive(true);
  faded->color = {0, 0, 1, 1};
  r->Render(engine_);
  EXPECT_EQ(At(*r, 180, 80), kWhite);
  EXPECT_EQ(At(*r, 150, 20), kBlue);
}

TEST_F(Scene, MirrorsWithNegativeScaleOrFlipAndTurns) {
  // Left half red, right half blue.
  std::vector<uint32_t> px;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) px.push_back(x < 5 ? kRed : kBlue);
  }
  const Sprite split = Sprite::FromPixels("split", 10, 10, px);
  struct Case {
    const char* what;
    float scaleX;
    bool flipX;
    uint32_t left, right;
  };
  const Case cases[] = {{"plain", 1, false, kRed, kBlue},
                        {"negative scale", -1, false, kBlue, kRed},
                        {"flipX", 1, true, kBlue, kRed},
                        {"both cancel", -1, true, kRed, kBlue},
                        {"scaled twice", 2, false, kRed, kBlue}};
  auto r = Offscreen(engine_);
  ASSERT_TRUE(r);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpriteRenderer* s = AddSprite(engine_, split, {0, 0, 0});
    s->object().SetLocalScale({c.scaleX, 1, 1});
    s->flipX = c.flipX;
    r->Render(engine_);
    const int reach = c.scaleX == 2 ? 9 : 4;  // pixels from the centre still inside the sprite
    EXPECT_EQ(At(*r, 100 - reach, 50), c.left);
    EXPECT_EQ(At(*r, 100 + reach - 1, 50), c.right);
    engine_.DestroyImmediate(&s->object());
  }
  // A quarter turn counter-clockwise brings the right (blue) half to the top.
  AddSprite(engine_, split, {0, 0, 0})->object().SetLocalRotation(90);
  r->Render(engine_);
  EXPECT_EQ(At(*r, 100, 46), kBlue);
  EXPECT_EQ(At(*r, 100, 53), kRed);
}

TEST_F(Scene, DrawsUiImagesAndTextsAboveTheWorld) {
  AddSprite(engine_, Sprite::Solid("red", 200, 100, kRed), {0, 0, 0});  // covers the screen
  // A green panel 40x20 at the top-left corner, reference pixels scale by 100/720.
  Object* panel = engine_.CreateObject("Panel");
  RectTransform* rt = panel->AddComponent<RectTransform>();
  Anchor(*rt, {0, 0}, {0, 0}, {40 * 7.2f, 20 * 7.2f}, {0, 0});
  panel->AddComponent<UiImage>(Sprite{}, Color{0, 1, 0, 1});
  // A half-dark button tint darkens the image it sits with.
  Object* button = engine_.CreateObject("Button");
  Anchor(*button->AddComponent<RectTransform>(), {0, 1}, {0, 0}, {20 * 7.2f, 20 * 7.2f}, {0, 1});
  button->AddComponent<UiImage>(Sprite{}, Color{1, 1, 1, 1});
  button->AddComponent<UiButton>()->normalTint = {0.5f, 0.5f, 0.5f, 1};
  // A white text over a black box at the right.
  Object* label = engine_.CreateObject("Label");
  RectTransform* lrt = label->AddComponent<RectTransform>();
  Anchor(*lrt, {1, 0}, {0, 0}, {80 * 7.2f, 60 * 7.2f}, {1, 0});
  label->AddComponent<UiImage>(Sprite{}, Color{0, 0, 0, 1});
  UiText* text = label->AddComponent<UiText>("HI", 300, Color{1, 1, 1, 1});

  auto r = Offscreen(engine_);
  ASSERT_TRUE(r);
  r->Render(engine_);
  EXPECT_EQ(At(*r, 5, 5), kGreen);
  EXPECT_EQ(At(*r, 41, 5), kRed);
  EXPECT_EQ(At(*r, 5, 21), kRed);
  EXPECT_EQ(At(*r, 5, 95), 0x808080FFu);  // the tinted button at the bottom-left corner
  // The text box spans x 120..199, y 0..59: the glyphs leave some pixels white, the rest black.
  int white = 0, black = 0, other = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 120; x < 200; ++x) {
      const uint32_t p = At(*r, x, y);
      (p == kWhite ? white : p == 0x000000FFu ? black : other) += 1;
    }
  }
  EXPECT_GT(white, 40);
  EXPECT_GT(black, 400);
  EXPECT_EQ(r->stats().textsDrawn, 1u);
  EXPECT_EQ(r->stats().uiImagesDrawn, 3u);
  EXPECT_TRUE(r->messages().empty());

  // An emptied text draws nothing; a hidden panel neither.
  text->text.clear();
  panel->SetActive(false);
  r->Render(engine_);
  EXPECT_EQ(At(*r, 5, 5), kRed);
  for (int y = 0; y < 60; ++y) {
    for (int x = 120; x < 200; ++x) ASSERT_EQ(At(*r, x, y), 0x000000FFu) << x << "," << y;
  }
}

// A sprite or a world text marked overUi is drawn after the UI (a drag icon or a tooltip over the
// panels); the others stay beneath it.
TEST_F(Scene, SpritesAndWorldTextsMarkedOverUiAreDrawnAboveTheUi) {
  Object* panel = engine_.CreateObject("Panel");
  Anchor(*panel->AddComponent<RectTransform>(), {0, 0}, {0, 0}, {200 * 7.2f, 100 * 7.2f}, {0, 0});
  panel->AddComponent<UiImage>(Sprite{}, Color{0, 1, 0, 1});  // covers the screen
  AddSprite(engine_, Sprite::Solid("under", 20, 20, kRed), {-5, 0, 0});
  SpriteRenderer* over = AddSprite(engine_, Sprite::Solid("over", 20, 20, kBlue), {5, 0, 0});
  over->overUi = true;
  auto addWorldText = [&](Vec2 at, bool overUi) {
    Object* o = engine_.CreateObject("label");
    o->SetPosition({at.x, at.y, 0});
    UiText* t = o->AddComponent<UiText>("W", 400, Color{1, 1, 1, 1});
    t->overUi = overUi;
  };
  addWorldText({-5, -3.5f}, false);
  addWorldText({5, -3.5f}, true);
  auto r = Offscreen(engine_);
  ASSERT_TRUE(r);
  r->Render(engine_);
  EXPECT_EQ(At(*r, 50, 50), kGreen);  // the red sprite, under the panel
  EXPECT_EQ(At(*r, 150, 50), kBlue);  // the blue one, over it
  auto whiteIn = [&](int x0) {
    int white = 0;
    for (int y = 70; y < 100; ++y)
      for (int x = x0 - 15; x < x0 + 15; ++x) white += At(*r, x, y) == kWhite;
    return white;
  };
  EXPECT_EQ(whiteIn(50), 0);
  EXPECT_GT(whiteIn(150), 10);
}

// The camera's light level dims what the world draws, but not unlit sprites or those over the UI,
// and it leaves the sprites' own colours as they were.
TEST_F(Scene, TheLightLevelDimsLitSpritesOnly) {
  SpriteRenderer* lit = AddSprite(engine_, Sprite::Solid("lit", 20, 20, kWhite), {-6, 0, 0});
  SpriteRenderer* unlit = AddSprite(engine_, Sprite::Solid("unlit", 20, 20, kWhite), {0, 0, 0});
  unlit->unlit = true;
  SpriteRenderer* over = AddSprite(engine_, Sprite::Solid("over", 20, 20, kWhite), {6, 0, 0});
  over->overUi = true;
  cam_->lightLevel = 0.5f;
  auto r = Offscreen(engine_);
  ASSERT_TRUE(r);
  r->Render(engine_);
  const uint32_t dim = At(*r, 40, 50);
  EXPECT_NEAR(int(dim >> 24), 128, 2);
  EXPECT_NEAR(int((dim >> 8) & 0xFF), 128, 2);
  EXPECT_EQ(At(*r, 100, 50), kWhite);
  EXPECT_EQ(At(*r, 160, 50), kWhite);
  EXPECT_FLOAT_EQ(lit->color.r, 1.0f);
  cam_->lightLevel = 1;
  r->Render(engine_);
  EXPECT_EQ(At(*r, 40, 50), kWhite);
}

TEST_F(Scene, MissingFontSkipsTextsWithOneMessage) {
  Object* label = engine_.CreateObject("Label");
  Stretch(*label->AddComponent<RectTransform>());
  label->AddComponent<UiText>("HELLO", 200, Color{1, 1, 1, 1});
  engine_.ui().fontPath = "/nonexistent/font.ttf";
  auto r = Offscreen(engine_);
  ASSERT_TRUE(r);
  r->Render(engine_);
  r->Render(engine_);
  ASSERT_EQ(r->messages().size(), 1u);
  EXPECT_NE(r->messages()[0].find("/nonexistent/font.ttf"), std::string::npos);
  EXPECT_EQ(r->stats().textsDrawn, 0u);
  for (uint32_t p : r->Pixels()) ASSERT_EQ(p, 0x000000FFu);

  // Back to a real font: texts are drawn again.
  engine_.ui().fontPath = Ui::kDefaultFontPath;
  r->Render(engine_);
  EXPECT_EQ(r->stats().textsDrawn, 1u);
}

// Builds the same small scene with sprites, a rotated sprite, UI and text.
void BuildShowcase(Engine& e) {
  Camera* cam = AddCamera(e, {1.3f, -0.7f});
  cam->backgroundColor = {0.2f, 0.4f, 0.8f, 1};
  std::vector<uint32_t> px;
  px.reserve(256);
  for (int i = 0; i < 256; ++i) px.push_back(i % 3 ? 0x8B5A2BFF : 0x00000000);
  const Sprite dirt = Sprite::FromPixels("dirt", 16, 16, px);
  for (int x = -8; x <= 8; ++x) {
    for (int y = -5; y <= 0; ++y) AddSprite(e, dirt, {x * 1.6f, y * 1.6f, 0});
  }
  SpriteRenderer* tilted = AddSprite(e, Sprite::Solid("t", 16, 8, kRed), {2, 3, -1});
  tilted->object().SetLocalRotation(30);
  Object* bar = e.CreateObject("Bar");
  Anchor(*bar->AddComponent<RectTransform>(), {0.5f, 1}, {0, -20}, {400, 60}, {0.5f, 1});
  bar->AddComponent<UiImage>(Sprite{}, Color{0, 0, 0, 0.5f});
  Object* label = e.CreateObject("Text", bar);
  Stretch(*label->AddComponent<RectTransform>());
  UiText* t = label->AddComponent<UiText>("DAY 1", 40);
  t->outline = true;
  t->shadow = true;
}

TEST(Screenshot, WritesAPngThatReadsBackAndIsByteStable) {
  const std::string dir = TempDir("shots");
  std::vector<std::string> files;
  std::vector<std::vector<uint32_t>> frames;
  for (int run = 0; run < 2; ++run) {
    Engine engine({.screenWidth = 320, .screenHeight = 180});
    BuildShowcase(engine);
    engine.Frame(1.0 / 60);
    auto r = Offscreen(engine);
    ASSERT_TRUE(r);
    const std::string path = dir + "/shot" + std::to_string(run) + ".png";
    ASSERT_EQ(r->Screenshot(engine, path), "");
    files.push_back(ReadBytes(path));
    frames.push_back(r->Pixels());

    // The file holds the drawn frame, pixel for pixel; the top-left corner shows the background
    // colour (0.2, 0.4, 0.8).
    std::string error;
    const std::optional<RgbaImage> back = DecodePng(files.back(), &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 320);
    EXPECT_EQ(back->height, 180);
    ASSERT_EQ(back->pixels.size(), frames.back().size() * 4);
    std::vector<uint32_t> words;
    for (size_t i = 0; i < back->pixels.size(); i += 4) {
      words.push_back(uint32_t(back->pixels[i]) << 24 | uint32_t(back->pixels[i + 1]) << 16 |
                      uint32_t(back->pixels[i + 2]) << 8 | back->pixels[i + 3]);
    }
    EXPECT_EQ(words, frames.back());
    EXPECT_EQ(words[0], 0x3366CCFFu);
  }
  EXPECT_FALSE(files[0].empty());
  EXPECT_EQ(files[0], files[1]);
  EXPECT_EQ(frames[0], frames[1]);

  // A path that cannot be written gives a message, not a crash.
  Engine engine({.screenWidth = 64, .screenHeight = 32});
  auto r = Offscreen(engine);
  ASSERT_TRUE(r);
  EXPECT_NE(r->Screenshot(engine, dir + "/missing/dir/shot.png"), "");
  std::filesystem::remove_all(dir);
}

TEST(Screenshot, OffscreenImageFollowsTheScreenSize) {
  Engine engine({.screenWidth = 64, .screenHeight = 32});
  AddCamera(engine);
  auto r = Offscreen(engine);
  ASSERT_TRUE(r);
  r->Render(engine);
  EXPECT_EQ(r->width(), 64);
  engine.SetScreenSize(100, 50);
  r->Render(engine);
  EXPECT_EQ(r->width(), 100);
  EXPECT_EQ(r->height(), 50);
  EXPECT_EQ(r->Pixels().size(), 5000u);
}

// The first window: 16:9 within 80 % of the display's usable area, whatever its shape; a tiny
// display gets at most all of it, an unknown one the old 1280 x 720.
TEST(Window, FirstSizeIsAShareOfTheDisplay) {
  struct Case {
    int w, h;
    std::pair<int, int> size;
  };
  const Case cases[] = {
      {1920, 1040, {1479, 831}},   // a 1080p screen under a panel: limited by the height
      {3840, 2112, {3003, 1689}},  // 4K at 192 dpi on X11: the same share, in device pixels
      {2560, 1600, {2048, 1152}},  // 16:10: limited by the width
      {1080, 1920, {864, 486}},    // upright
      {700, 400, {640, 360}},      // small: the smallest window
      {600, 300, {600, 300}},      // smaller still: the whole area
      {0, 0, {1280, 720}},         // the display cannot say
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstWindowSize(c.w, c.h), c.size) << c.w << "x" << c.h;
  }
}

TEST(Window, ReportsItsDrawableSizeAndScreenshotsOffscreen) {
  std::string error;
  auto r = Renderer::CreateWindowed("test", 320, 200, false, &error);
  if (!r) GTEST_SKIP() << "no video driver: " << error;
  Engine engine({.screenWidth = 50, .screenHeight = 50});
  AddCamera(engine)->backgroundColor = {1, 0, 0, 1};
  // The program gives the engine the drawable's size (and its recording keeps it); drawing
  // leaves the engine's size alone.
  const auto size = r->DrawableSize();
  ASSERT_TRUE(size.has_value());
  EXPECT_EQ(*size, (std::pair{320, 200}));
  r->Render(engine);
  EXPECT_EQ(engine.screenSize(), (Vec2{50, 50}));
  engine.SetScreenSize(size->first, size->second);
  r->Render(engine);
  r->Present();
  EXPECT_TRUE(r->windowed());
  EXPECT_FALSE(Renderer::CreateOffscreen(8, 8, &error)->DrawableSize().has_value());
  EXPECT_EQ(r->PixelAt(0, 0), 0u);  // no readback from a window
  const std::string dir = TempDir("window");
  const std::string path = dir + "/w.png";
  ASSERT_EQ(r->Screenshot(engine, path), "");
  const std::optional<RgbaImage> back = DecodePng(ReadBytes(path), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->width, 320);
  EXPECT_EQ(back->height, 200);
  // Full screen and back, as F11 or Alt+Enter (and the setting at start) ask; offscreen refuses.
  EXPECT_TRUE(r->SetFullscreen(true, &error)) << error;
  EXPECT_TRUE(r->fullscreen());
  EXPECT_TRUE(r->SetFullscreen(false, &error)) << error;
  EXPECT_FALSE(r->fullscreen());
  EXPECT_FALSE(Renderer::CreateOffscreen(8, 8, &error)->SetFullscreen(true));
  std::filesystem::remove_all(dir);
}

}  // namespace
