// make_icon: draws one sprite of the game's pixel art as a square PNG icon, scaled up by whole
// pixels (nearest neighbour), so the icon shows exactly the game's own sprite.
//   make_icon ART_FOLDER SPRITE SIZE OUT.png
// SIZE must be a whole multiple of the sprite's width and height, and the sprite square.
#include <SDL.h>
#include <SDL_image.h>

#include <charconv>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/pixel_art.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: make_icon ART_FOLDER SPRITE SIZE OUT.png\n";
    return 2;
  }
  const std::string sprite = argv[2];
  int size = 0;
  const char* sizeEnd = argv[3] + std::strlen(argv[3]);
  if (const auto [end, ec] = std::from_chars(argv[3], sizeEnd, size);
      ec != std::errc() || end != sizeEnd || size <= 0 || size > 4096) {
    std::cerr << "make_icon: bad size '" << argv[3] << "'\n";
    return 2;
  }
  const PixelArtResult art = LoadPixelArtFolder(argv[1]);
  if (!art.error.empty()) {
    std::cerr << "make_icon: " << art.error << "\n";
    return 1;
  }
  const auto it = art.sprites.find(sprite);
  if (it == art.sprites.end()) {
    std::cerr << "make_icon: no sprite named '" << sprite << "'\n";
    return 1;
  }
  const PixelImage& image = it->second;
  if (image.width != image.height || size % image.width != 0) {
    std::cerr << "make_icon: " << sprite << " is " << image.width << "x" << image.height
              << ", which does not scale to " << size << "x" << size << " by whole pixels\n";
    return 1;
  }
  const int scale = size / image.width;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA8888);
  if (!surface) {
    std::cerr << "make_icon: " << SDL_GetError() << "\n";
    return 1;
  }
  // RGBA8888 is a packed 0xRRGGBBAA word per pixel, as PixelImage holds them.
  auto* pixels = static_cast<Uint8*>(surface->pixels);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Uint32 p =
          image.rgba[static_cast<size_t>(y / scale) * static_cast<size_t>(image.width) +
                     static_cast<size_t>(x / scale)];
      std::memcpy(pixels + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch) +
                      static_cast<size_t>(x) * sizeof p,
                  &p, sizeof p);
    }
  }
  const int saved = IMG_SavePNG(surface, argv[4]);
  SDL_FreeSurface(surface);
  if (saved != 0) {
    std::cerr << "make_icon: " << argv[4] << ": " << IMG_GetError() << "\n";
    return 1;
  }
  return 0;
}
