/*
 * Builds immutable sprite assets from pixels and keeps them by name. The other factories end in
 * FromPixels, which fits size and pixel array to each other and stamps a fresh id. A Sprite holds
 * only a shared const pointer, so replacing or clearing a name leaves sprites already handed out
 * with their old asset.
 */
#include "platform/render/sprite.h"

#include <atomic>

#include "platform/render/pixel_art.h"

namespace {
std::atomic<uint64_t> g_nextAssetId{1};

int ClampSide(int v) {
  return v < 0 ? 0 : v > Sprite::kMaxSide ? Sprite::kMaxSide : v;
}
}  // namespace

Sprite Sprite::FromPixels(std::string name, int width, int height, std::vector<uint32_t> rgba,
                          float pixelsPerUnit, Vec2 pivot) {
  auto asset = std::make_shared<SpriteAsset>();
  asset->name = std::move(name);
  asset->width = ClampSide(width);
  asset->height = ClampSide(height);
  // Makes the array exactly width * height long, which PixelAt's index relies on: a 4 x 4 image
  // given 10 pixels gets 6 zeros.
  rgba.resize(static_cast<size_t>(asset->width) * static_cast<size_t>(asset->height), 0);
  asset->rgba = std::move(rgba);
  // Zero, negative and NaN all fail the test and become the default, so worldSize gets no zero
  // divisor from here.
  asset->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : kDefaultPixelsPerUnit;
  asset->pivot = pivot;
  // An image without pixels does not count as opaque.
  asset->opaque = !asset->rgba.empty();
  for (uint32_t p : asset->rgba) {
    if ((p & 0xFFu) != 0xFFu) {
      asset->opaque = false;
      break;
    }
  }
  asset->id = g_nextAssetId.fetch_add(1);
  return Sprite(std::move(asset));
}

Sprite Sprite::FromImage(std::string name, const PixelImage& image, float pixelsPerUnit,
                         Vec2 pivot) {
  return FromPixels(std::move(name), image.width, image.height, image.rgba, pixelsPerUnit, pivot);
}

Sprite Sprite::Solid(std::string name, int width, int height, uint32_t rgba, float pixelsPerUnit,
                     Vec2 pivot) {
  // Clamped before the cast, since a negative side would turn into a huge count.
  const size_t n = static_cast<size_t>(ClampSide(width)) * static_cast<size_t>(ClampSide(height));
  return FromPixels(std::move(name), width, height, std::vector<uint32_t>(n, rgba), pixelsPerUnit,
                    pivot);
}

const std::string& Sprite::name() const {
  // Static, because the returned reference must outlive the call.
  static const std::string kNone;
  return asset_ ? asset_->name : kNone;
}

Vec2 Sprite::worldSize() const {
  if (!asset_) return {};
  return {float(asset_->width) / asset_->pixelsPerUnit,
          float(asset_->height) / asset_->pixelsPerUnit};
}

uint32_t Sprite::PixelAt(int x, int y) const {
  if (!asset_ || x < 0 || y < 0 || x >= asset_->width || y >= asset_->height) return 0;
  // At width 3, pixel (1, 2) is index 2 * 3 + 1 = 7.
  return asset_
      ->rgba[static_cast<size_t>(y) * static_cast<size_t>(asset_->width) + static_cast<size_t>(x)];
}

std::string Sprites::LoadFolder(const std::string& folder) {
  PixelArtResult result = LoadPixelArtFolder(folder);
  if (!result.error.empty()) return result.error;
  for (auto& [name, image] : result.sprites) Add(name, image);
  return {};
}

void Sprites::Add(const Sprite& sprite) {
  // An empty sprite has no name to file it under and is ignored.
  if (sprite) sprites_.insert_or_assign(sprite.name(), sprite);
}

Sprite Sprites::Add(std::string name, const PixelImage& image, float pixelsPerUnit, Vec2 pivot) {
  Sprite s = Sprite::FromImage(std::move(name), image, pixelsPerUnit, pivot);
  Add(s);
  return s;
}

Sprite Sprites::Get(std::string_view name, std::string* error) const {
  auto it = sprites_.find(name);
  if (it != sprites_.end()) return it->second;
  if (error) *error = "no sprite named '" + std::string(name) + "'";
  return {};
}

std::vector<std::string> Sprites::Names() const {
  std::vector<std::string> out;
  out.reserve(sprites_.size());
  for (const auto& [name, s] : sprites_) out.push_back(name);
  return out;
}
