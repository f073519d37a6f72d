/*
 * Draws one frame at a time with SDL: the world as the main camera sees it, then the UI, then the
 * world objects marked to lie over the UI. The target is either a window, shown by a separate
 * present call, or an in-memory image that can be read back or saved as PNG. Sprite textures,
 * fonts and rendered texts are made on first use and cached per SDL renderer, so the caches must
 * be emptied before that renderer goes. A periodic sweep at the end of a frame frees stale
 * entries. A windowed instance takes screenshots through a second, offscreen instance that redraws
 * the frame.
 */
#include "platform/drawing/renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <map>
#include <tuple>
#include <unordered_map>

#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/render/camera.h"
#include "platform/render/png_codec.h"
#include "platform/render/render_world.h"
#include "platform/render/sprite_renderer.h"
#include "platform/store/file_write.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace {

// The offscreen surface and the sprite textures share this layout, and the bit shifts in TextureOf
// and PixelAt are written for it, so changing it means changing those too.
constexpr Uint32 kPixelFormat = SDL_PIXELFORMAT_ARGB8888;
constexpr uint64_t kPurgeInterval = 120;   // frames between cache sweeps
constexpr uint64_t kTextKeepFrames = 300;  // an unused text texture lives this many frames
// Bounds both offscreen images and sprite textures; it also keeps row sizes small, at most 16384 *
// 4 = 65536 bytes.
constexpr int kMaxImageSide = 16384;

// Nearest whole pixel; far-away values are clamped so the conversion stays defined.
int Px(float v) {
  // Halves round up: 2.5 gives 3 and -0.5 gives 0. The limit stays well inside int, so the
  // difference of two results cannot overflow either.
  constexpr float kLimit = 1e8f;
  float r = std::floor(v + 0.5f);
  if (!(r > -kLimit)) r = -kLimit;  // also NaN
  if (r > kLimit) r = kLimit;
  return static_cast<int>(r);
}

// Maps 0..1 onto 0..255 with rounding, so 0.5 gives 128. Very small values such as 0.001 round to
// 0, which is why the draw methods test Channel(c.a) rather than the float to skip invisible
// things.
Uint8 Channel(float v) {
  if (!(v > 0)) return 0;  // also NaN
  if (v >= 1) return 255;
  return static_cast<Uint8>(std::lround(v * 255.0f));
}

Color Mul(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Rounds the edges, not the size, so that rectangles sharing an edge meet without a gap or
// overlap. Edges 0.4 to 10.6 give pixels 0 to 11, and a neighbour from 10.6 to 20.8 gives 11 to
// 21: widths 11 and 10.
SDL_Rect EdgesToRect(float left, float top, float right, float bottom) {
  const int l = Px(left), t = Px(top), r = Px(right), b = Px(bottom);
  return {l, t, r - l, b - t};
}

// Must be called before another SDL call can replace the pending error text.
std::string SdlError(const std::string& what) {
  return what + ": " + SDL_GetError();
}

// The weak pointer lets Purge notice that an asset is gone without the cache keeping it alive. The
// texture is a raw handle, freed by DropCaches or Purge.
struct SpriteTexture {
  std::weak_ptr<const SpriteAsset> asset;
  SDL_Texture* texture = nullptr;
};

struct TextTexture {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  // Frame number of the last draw that used the entry; Purge measures its age from this.
  uint64_t lastUsed = 0;
};

using TextKey = std::tuple<std::string, int, int, int>;  // text, pixel size, alignment, wrap width

}  // namespace

// Owns every SDL handle below. The flags and null pointers record how far set-up got, so a
// half-built instance can be destroyed at any point.
struct Renderer::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // offscreen target
  // True once this instance's TTF_Init succeeded, so the destructor pairs it with exactly one
  // TTF_Quit; `video` does the same for the video subsystem.
  bool ttf = false;
  bool video = false;
  uint64_t frame = 0;
  RenderStats stats;
  std::vector<std::string> messages;

  std::unordered_map<uint64_t, SpriteTexture> sprites;
  std::map<int, TTF_Font*> fonts;
  std::string fontPath;
  // Set by the first failed open and kept until the font path changes, so a bad path is not tried
  // again for each text in each frame.
  bool fontFailed = false;
  std::map<TextKey, TextTexture> texts;

  std::unique_ptr<Renderer> shots;  // offscreen helper of a window, for screenshots

  // Order matters: textures go before the renderer that made them, the renderer before the surface
  // or window it draws on, and fonts before TTF_Quit.
  ~Impl() {
    DropCaches();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    if (ttf) TTF_Quit();
    if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Leaves fontPath and fontFailed alone; whatever is still needed is made again by the next draw
  // that asks for it.
  void DropCaches() {
    for (auto& [id, t] : sprites) SDL_DestroyTexture(t.texture);
    sprites.clear();
    for (auto& [key, t] : texts) SDL_DestroyTexture(t.texture);
    texts.clear();
    for (auto& [size, f] : fonts) TTF_CloseFont(f);
    fonts.clear();
  }

  // Keeps and prints each distinct message once, so a failure that recurs every frame does not
  // flood the log.
  void Message(const std::string& m) {
    if (std::find(messages.begin(), messages.end(), m) != messages.end()) return;
    messages.push_back(m);
    std::cerr << "blockyard: " << m << "\n";
  }

  // (Re)makes the offscreen image and its software renderer at this size.
  bool MakeOffscreen(int w, int h, std::string* error) {
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
      if (error) *error = "bad offscreen size " + std::to_string(w) + "x" + std::to_string(h);
      return false;
    }
    // The new surface and renderer are both made before the old pair is touched, so a failure
    // leaves the previous image and its caches usable.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, kPixelFormat);
    if (!s) {
      if (error) *error = SdlError("cannot make an offscreen image");
      return false;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
      if (error) *error = SdlError("cannot make a software renderer");
      SDL_FreeSurface(s);
      return false;
    }
    DropCaches();  // textures belong to the old renderer
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    surface = s;
    renderer = r;
    return true;
  }

  // Returns the cached texture for the sprite's asset id, making it on first use; null means there
  // is nothing to draw. Failures are not cached, so a later draw tries again. The pixel array must
  // hold width * height words, because SDL reads that many from the converted copy.
  SDL_Texture* TextureOf(const Sprite& sprite) {
    const SpriteAsset* a = sprite.asset();
    if (!a || a->width <= 0 || a->height <= 0 || a->width > kMaxImageSide ||
        a->height > kMaxImageSide) {
      return nullptr;
    }
    auto it = sprites.find(a->id);
    if (it != sprites.end()) return it->second.texture;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, kPixelFormat, SDL_TEXTUREACCESS_STATIC, a->width, a->height);
    if (!t) {
      Message(SdlError("cannot make the texture of sprite '" + a->name + "'"));
      return nullptr;
    }
    std::vector<uint32_t> argb(a->rgba.size());
    for (size_t i = 0; i < argb.size(); ++i) {
      const uint32_t p = a->rgba[i];
      // For example 0x11223344 becomes 0x44112233: the colour moves down one byte and alpha wraps
      // to the top.
      argb[i] = (p >> 8) | (p << 24);  // RRGGBBAA -> AARRGGBB
    }
    SDL_UpdateTexture(t, nullptr, argb.data(), a->width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    sprites[a->id] = {sprite.shared(), t};
    ++stats.texturesCreated;
    return t;
  }

  // One open font per pixel size, all from a single path. Texts are rendered from the fonts, so a
  // new path discards both caches.
  TTF_Font* FontOf(const std::string& path, int px) {
    if (path != fontPath) {  // the setting changed: start over with the new font
      for (auto& [key, t] : texts) SDL_DestroyTexture(t.texture);
      texts.clear();
      for (auto& [size, f] : fonts) TTF_CloseFont(f);
      fonts.clear();
      fontPath = path;
      fontFailed = false;
    }
    // Tested before the cache lookup, so after one failed size no size is returned until the path
    // changes.
    if (fontFailed) return nullptr;
    auto it = fonts.find(px);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), px);
    if (!f) {
      fontFailed = true;
      Message("cannot open the UI font '" + path + "' (" + TTF_GetError() +
              "); texts are not drawn");
      return nullptr;
    }
    fonts[px] = f;
    return f;
  }

  // Returns a rendered text from the cache or renders it now; null for an empty text or any
  // failure. The pointer refers to a map entry, so it survives later insertions but not a cache
  // reset or a purge; use it within the current draw.
  const TextTexture* TextOf(const std::string& path, const UiText& t, float boxWidth) {
    if (t.text.empty()) return nullptr;
    const int px = t.PixelSize();
    TTF_Font* font = FontOf(path, px);  // first: a new font path empties the cache
    if (!font) return nullptr;
    // A wrapping text breaks into lines only when it is wider than its box.
    int wrapWidth = 0;
    if (t.wrap && boxWidth >= 1) {
      int w = 0, h = 0;
      const int box = static_cast<int>(boxWidth);
      // Leaving the width at 0 when the text fits lets boxes of different widths share one
      // texture. A 90-pixel text gives the same key in boxes of 100 and 200, but wraps at 80 in a
      // box of 80.
      if (TTF_SizeUTF8(font, t.text.c_str(), &w, &h) == 0 && w > box) wrapWidth = box;
    }
    const TextKey key{t.text, px, static_cast<int>(t.alignment), wrapWidth};
    auto it = texts.find(key);
    if (it != texts.end()) {
      it->second.lastUsed = frame;
      return &it->second;
    }
    // Alignment is state of the font object, which all texts of this size share, so it has to be
    // set before each rendering. With a wrap width of 0, SDL_ttf breaks lines only at newlines.
    TTF_SetFontWrappedAlign(font, t.alignment == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : t.alignment == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                    : TTF_WRAPPED_ALIGN_CENTER);
    // White glyphs: the text's colours are applied as colour and alpha modulation when drawn.
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, t.text.c_str(), {255, 255, 255, 255},
                                                    static_cast<uint32_t>(wrapWidth));
    if (!s) return nullptr;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(renderer, s);
    const int w = s->w, h = s->h;
    SDL_FreeSurface(s);
    if (!tex) return nullptr;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    TextTexture& entry = texts[key];
    entry = {tex, w, h, frame};
    return &entry;
  }

  // Sprite textures go once their asset has expired, texts once unused for more than 300 frames.
  // As sweeps run every 120 frames, a text last used in frame 100 survives the sweep at 360 (age
  // 260) and goes at 480 (age 380).
  void Purge() {
    if (frame % kPurgeInterval != 0) return;
    std::erase_if(sprites, [](auto& kv) {
      if (!kv.second.asset.expired()) return false;
      SDL_DestroyTexture(kv.second.texture);
      return true;
    });
    const uint64_t now = frame;
    std::erase_if(texts, [now](auto& kv) {
      if (now - kv.second.lastUsed <= kTextKeepFrames) return false;
      SDL_DestroyTexture(kv.second.texture);
      return true;
    });
  }

  // Unpacks 0xRRGGBBAA, so 0xFF000080 gives red 1, green and blue 0, and alpha about 0.5.
  static Color ColorOf(uint32_t rgba) {
    return {((rgba >> 24) & 0xff) / 255.0f, ((rgba >> 16) & 0xff) / 255.0f,
            ((rgba >> 8) & 0xff) / 255.0f, (rgba & 0xff) / 255.0f};
  }

  // Fills only the part of dst inside the output; a rectangle wholly outside draws nothing. Full
  // alpha switches blending off, since nothing below would show through.
  void FillClipped(SDL_Rect dst, Color c) {
    if (Channel(c.a) == 0) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    const SDL_Rect screen{0, 0, w, h};
    SDL_Rect visible;
    if (!SDL_IntersectRect(&dst, &screen, &visible)) return;
    SDL_SetRenderDrawBlendMode(renderer,
                               Channel(c.a) == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
    SDL_RenderFillRect(renderer, &visible);
  }

  // Modulation stays on a texture until changed, and cached textures are shared by many sprites
  // and texts, so it has to be set before every copy.
  static void Modulate(SDL_Texture* t, Color c) {
    SDL_SetTextureColorMod(t, Channel(c.r), Channel(c.g), Channel(c.b));
    SDL_SetTextureAlphaMod(t, Channel(c.a));
  }

  void DrawSprite(const SpriteRenderer& s, const Camera& cam) {
    Color c = s.EffectiveColor();
    if (!s.unlit && !s.overUi && cam.lightLevel < 1) {
      const float light = std::clamp(cam.lightLevel, 0.0f, 1.0f);
      // Darkening scales the colour only; alpha stays, so a dim sprite is as solid as a lit one.
      // Unlit sprites and those over the UI skip this.
      c = {c.r * light, c.g * light, c.b * light, c.a};
    }
    if (Channel(c.a) == 0) return;
    const SpriteQuad q = s.Quad();
    // World y points up and screen y down, so the rectangle's top-left corner is at y + h in the
    // world.
    const Vec2 tl = cam.WorldToScreen({q.rect.x, q.rect.y + q.rect.h});
    const Vec2 br = cam.WorldToScreen({q.rect.x + q.rect.w, q.rect.y});
    const SDL_Rect dst = EdgesToRect(tl.x, tl.y, br.x, br.y);
    if (dst.w <= 0 || dst.h <= 0) return;
    const SpriteAsset* asset = s.sprite().asset();
    if (asset && asset->width == 1 && asset->height == 1 && q.rotation == 0) {
      // A one-pixel sprite stretched over a large area (the sky) is a plain rectangle: fill the
      // part on screen. The software renderer would otherwise scale it into a temporary image
      // the size of the whole unclipped rectangle, every frame.
      FillClipped(dst, Mul(c, ColorOf(asset->rgba.empty() ? 0 : asset->rgba[0])));
      ++stats.spritesDrawn;
      return;
    }
    SDL_Texture* tex = TextureOf(s.sprite());
    if (!tex) return;
    Modulate(tex, c);
    // Copying without blending gives the same picture only if the asset has no transparent pixels
    // and the tint keeps full alpha. The mode is set on each draw because the same texture may be
    // drawn faded next time.
    const bool blend = !(s.sprite().asset()->opaque && Channel(c.a) == 255);
    SDL_SetTextureBlendMode(tex, blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    const int flip = (q.mirrorX ? SDL_FLIP_HORIZONTAL : 0) | (q.mirrorY ? SDL_FLIP_VERTICAL : 0);
    if (q.rotation == 0 && flip == 0) {
      SDL_RenderCopy(renderer, tex, nullptr, &dst);
    } else {
      const Vec2 pivot = cam.WorldToScreen(q.pivot);
      // SDL wants the centre relative to dst, not to the screen: a pivot at pixel 105 with dst.x
      // at 100 gives 5.
      const SDL_Point centre{Px(pivot.x) - dst.x, Px(pivot.y) - dst.y};
      // World angles turn counter-clockwise with y up; SDL turns clockwise with y down.
      SDL_RenderCopyEx(renderer, tex, nullptr, &dst, -double(q.rotation), &centre,
                       static_cast<SDL_RendererFlip>(flip));
    }
    ++stats.spritesDrawn;
  }

  void DrawImage(const UiImage& image, Rect rect) {
    Color c = image.EffectiveColor();
    // A button on the same object tints its image by multiplication, so a tint of 1 in every
    // channel changes nothing; a disabled button component is ignored.
    if (const UiButton* b = image.object().GetComponent<UiButton>(); b && b->enabled()) {
      c = Mul(c, b->CurrentTint());
    }
    if (Channel(c.a) == 0) return;
    const Rect r = image.DrawRect(rect);
    const SDL_Rect dst = EdgesToRect(r.x, r.y, r.x + r.w, r.y + r.h);
    if (dst.w <= 0 || dst.h <= 0) return;
    if (image.sprite) {
      SDL_Texture* tex = TextureOf(image.sprite);
      if (!tex) return;
      Modulate(tex, c);
      SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
      if (const float turn = image.object().localRotation(); turn != 0) {
        // Turned about the rectangle's pivot, counter-clockwise as in the world.
        const auto* rt = image.object().GetComponent<RectTransform>();
        const Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
        // The pivot is taken from the layout rectangle, while dst comes from DrawRect and may
        // differ from it, so the point is converted to dst's own coordinates.
        const SDL_Point centre{Px(rect.x + rect.w * pivot.x) - dst.x,
                               Px(rect.y + rect.h * pivot.y) - dst.y};
        SDL_RenderCopyEx(renderer, tex, nullptr, &dst, -double(turn), &centre, SDL_FLIP_NONE);
      } else {
        SDL_RenderCopy(renderer, tex, nullptr, &dst);
      }
    } else {
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(renderer, Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a));
      SDL_RenderFillRect(renderer, &dst);
    }
    ++stats.uiImagesDrawn;
  }

  // `rect` is the box the text is aligned in; a world text passes an empty box at its point.
  // wrapWidth: where a wrapping text breaks its lines (0: it does not).
  void DrawText(const std::string& path, const UiText& t, Rect rect, float wrapWidth = 0) {
    const Color c = t.EffectiveColor();
    if (Channel(c.a) == 0) return;
    const TextTexture* tt = TextOf(path, t, wrapWidth);
    if (!tt) return;
    // With an empty box this places the text around the point itself: a 40-pixel text at x = 100
    // starts at 80 when centred, at 100 when left-aligned and at 60 when right-aligned. Vertically
    // it is centred in all cases.
    float x = rect.x + (rect.w - float(tt->w)) * 0.5f;
    if (t.alignment == TextAlign::Left) x = rect.x;
    if (t.alignment == TextAlign::Right) x = rect.x + rect.w - float(tt->w);
    const int left = Px(x), top = Px(rect.y + (rect.h - float(tt->h)) * 0.5f);
    // Ratio of rendered to nominal font size, so shadow and outline grow with the text. Size 20
    // rendered at 30 pixels gives 1.5: a shadow offset of 3 and an outline of 2. The max calls
    // avoid division by zero and keep both offsets at least one pixel.
    const float scale = float(t.PixelSize()) / float(std::max(1, t.fontSize));
    auto copy = [&](int dx, int dy, Color col) {
      const SDL_Rect dst{left + dx, top + dy, tt->w, tt->h};
      Modulate(tt->texture, col);
      SDL_RenderCopy(renderer, tt->texture, nullptr, &dst);
    };
    if (t.shadow) {
      const int d = std::max(1, Px(2 * scale));
      // Shadow and outline alpha are multiplied by the text's own alpha, so they fade out together
      // with it. Both are drawn before the text so that it lies on top.
      copy(d, d, {t.shadowColor.r, t.shadowColor.g, t.shadowColor.b, t.shadowColor.a * c.a});
    }
    if (t.outline) {
      const int d = std::max(1, Px(scale));
      const Color oc{t.outlineColor.r, t.outlineColor.g, t.outlineColor.b, t.outlineColor.a * c.a};
      // Steps through -d, 0 and d on both axes; leaving out the centre makes eight copies around
      // the text.
      for (int dy = -d; dy <= d; dy += d) {
        for (int dx = -d; dx <= d; dx += d) {
          if (dx != 0 || dy != 0) copy(dx, dy, oc);
        }
      }
    }
    copy(0, 0, c);
    ++stats.textsDrawn;
  }

  // Draws a whole frame into the current target without showing it. With no main camera the
  // background is black and only the UI is drawn.
  void Draw(Engine& engine) {
    ++frame;
    // texturesCreated is left out on purpose of the reset: it counts over the renderer's whole
    // life, the others over one frame.
    stats.spritesDrawn = stats.spritesConsidered = stats.uiImagesDrawn = stats.textsDrawn = 0;
    const Camera* cam = engine.renderWorld().mainCamera();
    const Color bg = cam ? cam->backgroundColor : Color{0, 0, 0, 1};
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, Channel(bg.r), Channel(bg.g), Channel(bg.b), 255);
    SDL_RenderClear(renderer);

    Ui& ui = engine.ui();
    const std::vector<UiText*> worldTexts = cam ? ui.WorldTexts() : std::vector<UiText*>{};
    // The world, then the UI, then the world objects drawn over the UI.
    auto drawWorld = [&](const std::vector<SpriteRenderer*>& visible, bool overUi) {
      for (const SpriteRenderer* s : visible)
        if (s->overUi == overUi) DrawSprite(*s, *cam);
      for (const UiText* t : worldTexts) {
        if (t->overUi != overUi) continue;
        const Vec2 p = cam->WorldToScreen(t->object().position().xy());
        DrawText(ui.fontPath, *t, {p.x, p.y, 0, 0});
      }
    };
    const std::vector<SpriteRenderer*>* visible = nullptr;
    if (cam) {
      RenderWorld& world = engine.renderWorld();
      // The list is collected once and used by both world passes, so the pointer has to stay valid
      // until the UI has been drawn.
      visible = &world.CollectVisible(cam->ViewRect());
      drawWorld(*visible, false);
      stats.spritesConsidered = world.stats().considered;
    }
    const Vec2 screen = engine.screenSize();
    const Rect onScreen{0, 0, screen.x, screen.y};
    const bool narrow = RectTransform::Narrow(engine);
    for (const UiNode& n : ui.Nodes()) {
      // Touching edges count as shown. Only images are skipped by this test, as a text may extend
      // past its box into view.
      const bool shown = n.rect.x <= onScreen.w && n.rect.y <= onScreen.h &&
                         n.rect.x + n.rect.w >= 0 && n.rect.y + n.rect.h >= 0;
      for (const auto& c : n.object->components()) {
        if (!c->enabled()) continue;
        if (const auto* image = dynamic_cast<const UiImage*>(c.get())) {
          if (shown) DrawImage(*image, n.rect);
        } else if (const auto* text = dynamic_cast<const UiText*>(c.get())) {
          // A text may reach beyond its box; on the narrow canvas a wrapping one breaks there.
          DrawText(ui.fontPath, *text, n.rect, narrow ? n.rect.w : 0);
        }
      }
    }
    if (visible) drawWorld(*visible, true);
    // Runs last, when no texture or text entry of this frame is still in use.
    Purge();
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() = default;

// Returns null only when the image or its renderer cannot be made; without the font library the
// renderer still works and leaves texts out.
std::unique_ptr<Renderer> Renderer::CreateOffscreen(int width, int height, std::string* error) {
  std::unique_ptr<Renderer> r(new Renderer());
  if (!r->impl_->MakeOffscreen(width, height, error)) return nullptr;
  if (TTF_Init() == 0) {
    r->impl_->ttf = true;
  } else {
    r->impl_->Message(std::string("cannot start the font library (") + TTF_GetError() +
                      "); texts are not drawn");
  }
  return r;
}

// Picks a 16:9 window within 80% of the usable area. For 1920x1040 the shares are 1536 and 832;
// height limits, giving 1479x831. Below 640x360 that minimum is used instead, then cut to the
// usable area, so 600x300 gives 600x300. An unknown area gives 1280x720.
std::pair<int, int> FirstWindowSize(int usableW, int usableH) {
  if (usableW <= 0 || usableH <= 0) return {1280, 720};
  const double shareW = usableW * 0.8, shareH = usableH * 0.8;
  int w = static_cast<int>(std::min(shareW, shareH * 16.0 / 9.0));
  int h = static_cast<int>(w * 9.0 / 16.0);
  if (w < 640 || h < 360) {
    w = 640;
    h = 360;
  }
  return {std::min(w, usableW), std::min(h, usableH)};
}

std::unique_ptr<Renderer> Renderer::CreateWindowed(const std::string& title, int width, int height,
                                                   bool fullscreen, std::string* error) {
  std::unique_ptr<Renderer> r(new Renderer());
  Impl& im = *r->impl_;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (error) *error = SdlError("cannot start the video system");
    return nullptr;
  }
  // Set right after success, so that the early returns below, which destroy `r`, also shut the
  // video system down.
  im.video = true;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // If either size is missing both are replaced. A failed bounds query becomes an empty area,
  // which FirstWindowSize turns into its default.
  if (width <= 0 || height <= 0) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 0, 0};
    std::tie(width, height) = FirstWindowSize(usable.w, usable.h);
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  im.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                               height, flags);
  if (!im.window) {
    if (error) *error = SdlError("cannot open a window");
    return nullptr;
  }
  im.renderer =
      SDL_CreateRenderer(im.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // Falls back to software drawing when no accelerated driver with vsync is available; the
  // fallback does not ask for vsync.
  if (!im.renderer) im.renderer = SDL_CreateRenderer(im.window, -1, SDL_RENDERER_SOFTWARE);
  if (!im.renderer) {
    if (error) *error = SdlError("cannot make a renderer for the window");
    return nullptr;
  }
  if (TTF_Init() == 0) {
    im.ttf = true;
  } else {
    im.Message(std::string("cannot start the font library (") + TTF_GetError() +
               "); texts are not drawn");
  }
  return r;
}

// Offscreen, the image follows the engine's screen size, and a change of size rebuilds it and
// empties the caches. If that fails, the frame is skipped and the old image stays. In a window the
// result appears only after Present.
void Renderer::Render(Engine& engine) {
  Impl& im = *impl_;
  if (!im.window) {
    const Vec2 size = engine.screenSize();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    if (!im.surface || im.surface->w != w || im.surface->h != h) {
      std::string error;
      if (!im.MakeOffscreen(w, h, &error)) {
        im.Message(error);
        return;
      }
    }
  }
  im.Draw(engine);
  // SDL may queue draw commands; without the flush the surface could be read before they have been
  // carried out.
  if (!im.window) SDL_RenderFlush(im.renderer);  // the image is complete when Render returns
}

void Renderer::Present() {
  if (impl_->window) SDL_RenderPresent(impl_->renderer);
}

// Returns an empty string on success and an error text otherwise. The frame is drawn anew, not
// copied from the last one.
std::string Renderer::Screenshot(Engine& engine, const std::string& path) {
  Impl& im = *impl_;
  if (im.window) {
    const Vec2 size = engine.screenSize();
    if (!im.shots) {
      std::string error;
      // Made at the first screenshot and kept, with its own caches, for later ones. It has no
      // window, so the call below goes through the offscreen path and recurses only once.
      im.shots = CreateOffscreen(static_cast<int>(size.x), static_cast<int>(size.y), &error);
      if (!im.shots) return error;
    }
    return im.shots->Screenshot(engine, path);
  }
  Render(engine);
  const Vec2 size = engine.screenSize();
  // Render reports nothing to its caller, so a missing or wrongly sized surface is how a failed
  // resize shows here.
  if (!im.surface || im.surface->w != static_cast<int>(size.x) ||
      im.surface->h != static_cast<int>(size.y)) {
    return im.messages.empty() ? "the frame could not be drawn" : im.messages.back();
  }
  // Encoded in memory, then written whole: a failed write leaves an earlier file as it was.
  const int w = im.surface->w, h = im.surface->h;
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  // RGBA32 means the bytes R, G, B, A in memory order on any machine, unlike the packed-word
  // formats used elsewhere here.
  if (SDL_ConvertPixels(w, h, im.surface->format->format, im.surface->pixels, im.surface->pitch,
                        SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4) != 0) {
    return std::string("cannot encode the image: ") + SDL_GetError();
  }
  std::string error;
  const std::optional<std::string> png = EncodePng(rgba.data(), w, h, size_t(w) * 4, &error);
  if (!png) return "cannot encode the image: " + error;
  if (!WriteFileWhole(path, *png, &error)) return error;
  return {};
}

// Ratio of output pixels to window units, which differ on high-density displays: a 1280x720 window
// with a 2560x1440 output gives {2, 2}. Offscreen, or when a size is unavailable, it is {1, 1}.
Vec2 Renderer::PixelsPerPoint() const {
  if (!impl_->window) return {1, 1};
  int pw = 0, ph = 0, ww = 0, wh = 0;
  SDL_GetWindowSize(impl_->window, &ww, &wh);
  if (SDL_GetRendererOutputSize(impl_->renderer, &pw, &ph) != 0 || pw <= 0 || ph <= 0 || ww <= 0 ||
      wh <= 0) {
    return {1, 1};
  }
  return {static_cast<float>(pw) / static_cast<float>(ww),
          static_cast<float>(ph) / static_cast<float>(wh)};
}

std::optional<std::pair<int, int>> Renderer::DrawableSize() const {
  if (!impl_->window) return std::nullopt;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(impl_->renderer, &w, &h) != 0 || w <= 0 || h <= 0)
    return std::nullopt;
  return std::pair{w, h};
}

// Uses the desktop's own resolution rather than changing the display mode. Without a window it
// returns false and leaves `error` untouched.
bool Renderer::SetFullscreen(bool on, std::string* error) {
  if (!impl_->window) return false;
  if (SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
    return true;
  if (error) *error = SDL_GetError();
  return false;
}

// Ignores the call unless there is a window and the array matches the size exactly, for example
// 1024 words for 32x32.
void Renderer::SetIcon(const std::vector<uint32_t>& rgba, int width, int height) {
  if (!impl_->window || width <= 0 || height <= 0 ||
      rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
    return;
  }
  // 0xRRGGBBAA words are SDL's RGBA8888 format, whatever the byte order.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(rgba.data()), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA8888);
  if (!icon) return;
  SDL_SetWindowIcon(impl_->window, icon);
  SDL_FreeSurface(icon);
}

bool Renderer::fullscreen() const {
  return impl_->window && (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

bool Renderer::windowed() const {
  return impl_->window != nullptr;
}

// Size in real pixels: of the image when offscreen, of the renderer's output in a window, which
// may exceed the window size in points. It is 0 if the query fails; height works the same way.
int Renderer::width() const {
  if (impl_->surface) return impl_->surface->w;
  int w = 0, h = 0;
  if (impl_->renderer) SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
  return w;
}

int Renderer::height() const {
  if (impl_->surface) return impl_->surface->h;
  int w = 0, h = 0;
  if (impl_->renderer) SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
  return h;
}

// Works offscreen only. It returns 0 for a window or a position outside the image, which cannot be
// told apart from a fully transparent black pixel.
uint32_t Renderer::PixelAt(int x, int y) const {
  const SDL_Surface* s = impl_->surface;
  if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
  // Rows are stepped by pitch because SDL may pad them beyond w * 4 bytes.
  const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
  uint32_t p;
  std::memcpy(&p, row + static_cast<size_t>(x) * 4, 4);
  // For example 0xFF102030 becomes 0x102030FF, the reverse of the shift in TextureOf.
  return (p << 8) | (p >> 24);  // AARRGGBB -> RRGGBBAA
}

// Rows run from top to bottom, so pixel (x, y) is at index y * width + x. The result is empty for
// a window.
std::vector<uint32_t> Renderer::Pixels() const {
  const SDL_Surface* s = impl_->surface;
  if (!s) return {};
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(s->w) * static_cast<size_t>(s->h));
  for (int y = 0; y < s->h; ++y) {
    for (int x = 0; x < s->w; ++x) out.push_back(PixelAt(x, y));
  }
  return out;
}

// The reference stays valid for the renderer's life, but the next Draw overwrites the per-frame
// counts. Screenshots of a window count in the helper, not here.
const RenderStats& Renderer::stats() const {
  return impl_->stats;
}

const std::vector<std::string>& Renderer::messages() const {
  return impl_->messages;
}
