#pragma once
// Sprite assets: images of RGBA pixels shared by every renderer that draws them.
//
// A Sprite is a cheap value (a shared pointer to an immutable asset). The asset knows nothing of
// SDL: the Renderer makes a GPU texture for it the first time it draws it, per SDL renderer, so
// assets exist and can be compared in tests and headless runs that never open a video device.
//
// World size: pixels / pixelsPerUnit, so a 16-pixel block at the default 10 pixels per unit is
// 1.6 world units, one grid cell. The pivot is the point of the image that sits on the object's
// position, as fractions of the image measured from its bottom-left corner (world y is up):
// (0.5, 0.5) is the centre, (0.5, 0) the middle of the bottom edge.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/objects/math_types.h"

struct PixelImage;

struct SpriteAsset {
  std::string name;
  int width = 0, height = 0;
  std::vector<uint32_t> rgba;  // row-major, top row first, 0xRRGGBBAA
  float pixelsPerUnit = 10;
  Vec2 pivot{0.5f, 0.5f};
  bool opaque = false;  // every pixel has alpha 255 (lets the renderer skip blending)
  uint64_t id = 0;      // unique over the program's run; keys the renderer's texture caches
};

class Sprite {
 public:
  static constexpr float kDefaultPixelsPerUnit = 10;
  static constexpr int kMaxSide = 16384;  // longer sides are cut to this

  Sprite() = default;  // no sprite: draws nothing
  explicit Sprite(std::shared_ptr<const SpriteAsset> asset) : asset_(std::move(asset)) {}

  // A sprite from pixels. Pixels beyond width * height are ignored; missing ones are transparent.
  static Sprite FromPixels(std::string name, int width, int height, std::vector<uint32_t> rgba,
                           float pixelsPerUnit = kDefaultPixelsPerUnit, Vec2 pivot = {0.5f, 0.5f});
  static Sprite FromImage(std::string name, const PixelImage& image,
                          float pixelsPerUnit = kDefaultPixelsPerUnit, Vec2 pivot = {0.5f, 0.5f});
  // A width x height image of one colour (0xRRGGBBAA).
  static Sprite Solid(std::string name, int width, int height, uint32_t rgba,
                      float pixelsPerUnit = kDefaultPixelsPerUnit, Vec2 pivot = {0.5f, 0.5f});

  explicit operator bool() const { return asset_ != nullptr; }
  const SpriteAsset* asset() const { return asset_.get(); }
  const std::shared_ptr<const SpriteAsset>& shared() const { return asset_; }
  // "" for no sprite.
  const std::string& name() const;
  int width() const { return asset_ ? asset_->width : 0; }
  int height() const { return asset_ ? asset_->height : 0; }
  float pixelsPerUnit() const { return asset_ ? asset_->pixelsPerUnit : kDefaultPixelsPerUnit; }
  Vec2 pivot() const { return asset_ ? asset_->pivot : Vec2{0.5f, 0.5f}; }
  // Size in world units at scale 1.
  Vec2 worldSize() const;
  // 0xRRGGBBAA of pixel (x, y), y counted from the top row; 0 outside the image.
  uint32_t PixelAt(int x, int y) const;

  // Same asset (not merely equal pixels).
  bool operator==(const Sprite& o) const { return asset_ == o.asset_; }

 private:
  std::shared_ptr<const SpriteAsset> asset_;
};

// The sprites of the content by name.
class Sprites {
 public:
  // Loads every sprite of the pixel-art folder (content/art); a name already present is replaced.
  // Returns "" on success, else the loader's message ("file:line: what is wrong"); on error
  // nothing is added.
  std::string LoadFolder(const std::string& folder);
  // Adds or replaces a sprite under its own name.
  void Add(const Sprite& sprite);
  Sprite Add(std::string name, const PixelImage& image,
             float pixelsPerUnit = Sprite::kDefaultPixelsPerUnit, Vec2 pivot = {0.5f, 0.5f});
  // The sprite of that name; no sprite when there is none, and then *error (when given) reads
  // "no sprite named 'NAME'".
  Sprite Get(std::string_view name, std::string* error = nullptr) const;
  bool Has(std::string_view name) const { return sprites_.find(name) != sprites_.end(); }
  size_t size() const { return sprites_.size(); }
  std::vector<std::string> Names() const;  // sorted
  void Clear() { sprites_.clear(); }

 private:
  std::map<std::string, Sprite, std::less<>> sprites_;
};
