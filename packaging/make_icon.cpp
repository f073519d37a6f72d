// make_icon: draws one sprite of the game's pixel art as a square PNG icon, scaled up by whole
// pixels (nearest neighbour), so the icon shows exactly the game's own sprite.
//   make_icon ART_FOLDER SPRITE SIZE OUT.png
// SIZE must be a whole multiple of the sprite's width and height, and the sprite square.
#include <charconv>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/pixel_art.h"
#include "platform/render/png_codec.h"
#include "platform/store/file_write.h"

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
  // PixelImage holds a 0xRRGGBBAA word per pixel; the PNG takes the bytes R, G, B, A.
  std::vector<uint8_t> rgba;
  rgba.reserve(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const uint32_t p =
          image.rgba[static_cast<size_t>(y / scale) * static_cast<size_t>(image.width) +
                     static_cast<size_t>(x / scale)];
      for (int shift : {24, 16, 8, 0}) rgba.push_back(static_cast<uint8_t>(p >> shift));
    }
  }
  std::string error;
  const std::optional<std::string> png =
      EncodePng(rgba.data(), size, size, static_cast<size_t>(size) * 4, &error);
  if (!png) {
    std::cerr << "make_icon: " << argv[4] << ": " << error << "\n";
    return 1;
  }
  if (!WriteFileWhole(argv[4], *png, &error)) {
    std::cerr << "make_icon: " << error << "\n";
    return 1;
  }
  return 0;
}
