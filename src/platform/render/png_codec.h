#pragma once
// PNG files of 8-bit RGBA pixels, with libpng: screenshots and icons are written so, and tests read
// them back.
//
// Pixels are row-major, top row first, four bytes a pixel in the order red, green, blue, alpha
// (SDL_PIXELFORMAT_RGBA32). A written file has colour type RGBA, 8 bits a channel, no interlace,
// and libpng's default filters and compression (byte for byte what the game wrote before with
// SDL2_image, so screenshots of the same frame compare equal as files).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes
};

// The PNG of `height` rows of `width` pixels, each row `rowBytes` after the one before it.
// Nothing, with libpng's reason in *error, when it cannot be encoded.
std::optional<std::string> EncodePng(const uint8_t* rgba, int width, int height, size_t rowBytes,
                                     std::string* error);
// Any PNG, converted to 8-bit RGBA. Nothing, with the reason in *error, for data that is not one.
std::optional<RgbaImage> DecodePng(const std::string& png, std::string* error);
