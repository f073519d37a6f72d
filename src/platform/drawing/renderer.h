#pragma once
// Draws the engine's scene with SDL: the main camera's background colour, then the world sprites
// the camera sees (nearest-neighbour scaling keeps pixel art crisp), then world texts, then the UI
// layer. Sprite textures, fonts and text textures are made on first use and cached per renderer.
//
// Two kinds: a window (accelerated with vsync when the system offers it, else software), or an
// offscreen image drawn by SDL's software renderer, which needs no video driver and gives the same
// bytes for the same scene. Screenshots are always drawn offscreen, so they are byte-stable too.
//
// Sprite edges are rounded to whole pixels edge by edge, so neighbouring blocks meet without gaps
// or overlaps at any camera position.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/objects/math_types.h"

class Engine;

struct RenderStats {
  size_t spritesDrawn = 0;       // world sprites drawn in the last frame
  size_t spritesConsidered = 0;  // world sprites whose bounds the culling tested
  size_t uiImagesDrawn = 0;
  size_t textsDrawn = 0;
  size_t texturesCreated = 0;  // since the renderer was made
};

// The first window's size, in the window system's units, on a display whose usable area (without
// panels and docks) is usableW x usableH of them: the largest 16:9 box within 80 % of it, but at
// least 640 x 360 and never more than the area. On a high-density display the drawable is that
// many points in device pixels, so the window covers the same share of any screen.
std::pair<int, int> FirstWindowSize(int usableW, int usableH);

class Renderer {
 public:
  // A window of width x height (0 x 0: a share of the display's usable area, FirstWindowSize),
  // in full screen when asked. nullptr with *error set when SDL cannot give one.
  static std::unique_ptr<Renderer> CreateWindowed(const std::string& title, int width, int height,
                                                  bool fullscreen, std::string* error);
  static std::unique_ptr<Renderer> CreateOffscreen(int width, int height, std::string* error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Draws one frame at the engine's screen size (an offscreen image follows that size).
  void Render(Engine& engine);
  // Shows the drawn frame in the window; nothing offscreen.
  void Present();
  // Draws the current scene offscreen at the engine's screen size and writes it as a PNG.
  // Returns "" on success, else what went wrong.
  std::string Screenshot(Engine& engine, const std::string& path);

  // Window only: the window's drawable size in pixels, which the program gives the engine (and its
  // recording) before each frame. On a high-density display that is larger than the window's size
  // in points, which SDL's window and mouse events use. Nullopt offscreen or when SDL cannot say.
  std::optional<std::pair<int, int>> DrawableSize() const;
  // Pixels of the drawable per point of the window's events, across and down ({1, 1} offscreen,
  // and on an ordinary display).
  Vec2 PixelsPerPoint() const;
  // Window only: full screen on the desktop's resolution, or back in the window. False, with SDL's
  // reason in *error (may be null), when SDL refuses; offscreen it does nothing and answers false.
  bool SetFullscreen(bool on, std::string* error = nullptr);
  // The window's icon (its title bar, the task bar), from pixels as 0xRRGGBBAA, row by row.
  void SetIcon(const std::vector<uint32_t>& rgba, int width, int height);
  bool fullscreen() const;
  bool windowed() const;

  // Offscreen only: the last frame's pixels as 0xRRGGBBAA (0 outside the image or in a window).
  uint32_t PixelAt(int x, int y) const;
  std::vector<uint32_t> Pixels() const;  // row-major, top row first
  int width() const;
  int height() const;

  const RenderStats& stats() const;
  // Problems met while drawing, each reported once (a font that cannot be opened).
  const std::vector<std::string>& messages() const;

 private:
  struct Impl;
  Renderer();
  std::unique_ptr<Impl> impl_;
};
