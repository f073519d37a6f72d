#include "platform/png_codec.h"

#include <png.h>

#include <limits>

namespace {
// A larger image than anything the game draws is refused before its pixels are allocated.
constexpr png_uint_32 kMaxSide = 16384;

std::string TooLarge(uint64_t width, uint64_t height) {
  return "an image of " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels is larger than " + std::to_string(kMaxSide) + " a side";
}
}  // namespace

// libpng's simplified API: it keeps its setjmp error handling inside libpng, so no longjmp crosses
// our frames, and reports a failure as a message in the png_image.

std::optional<std::string> EncodePng(const uint8_t* rgba, int width, int height, size_t rowBytes,
                                     std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!rgba || width <= 0 || height <= 0) return fail("no pixels to encode");
  if (png_uint_32(width) > kMaxSide || png_uint_32(height) > kMaxSide) {
    return fail(TooLarge(uint64_t(width), uint64_t(height)));
  }
  if (rowBytes < size_t(width) * 4 || rowBytes > size_t(std::numeric_limits<png_int_32>::max())) {
    return fail("bad row length " + std::to_string(rowBytes) + " for " + std::to_string(width) +
                " pixels");
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGBA;
  // libpng counts the stride in components (bytes here), and writes into a buffer of the largest
  // size the image can take, once, instead of compressing twice to learn the size first.
  std::string png(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
  png_alloc_size_t size = png.size();
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba, png_int_32(rowBytes),
                                 nullptr)) {
    const std::string why = image.message;
    png_image_free(&image);
    return fail(why);
  }
  png.resize(size);
  return png;
}

std::optional<RgbaImage> DecodePng(const std::string& png, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<RgbaImage> {
    if (error) *error = why;
    return std::nullopt;
  };
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    const std::string why = image.message;
    png_image_free(&image);
    return fail(why);
  }
  if (image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return fail(TooLarge(image.width, image.height));
  }
  image.format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.width = int(image.width);
  out.height = int(image.height);
  out.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
    const std::string why = image.message;
    png_image_free(&image);
    return fail(why);
  }
  return out;
}
