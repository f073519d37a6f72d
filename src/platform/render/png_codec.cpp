#include "platform/render/png_codec.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// A larger image than anything the game draws is refused before its pixels are allocated.
constexpr png_uint_32 kMaxSide = 16384;

std::string TooLarge(uint64_t width, uint64_t height) {
  return "an image of " + std::to_string(width) + "x" + std::to_string(height) +
         " pixels is larger than " + std::to_string(kMaxSide) + " a side";
}

// What the write callbacks fill: a growing malloc'd buffer (nothing that can throw inside libpng)
// and libpng's message when it fails.
struct PngOutput {
  unsigned char* bytes = nullptr;
  size_t size = 0;
  size_t capacity = 0;
  char message[256] = "";
};

extern "C" void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  if (out->size + length > out->capacity) {
    const size_t capacity = std::max(out->capacity * 2, out->size + length);
    auto* grown = static_cast<unsigned char*>(std::realloc(out->bytes, capacity));
    if (!grown) png_error(png, "out of memory");
    out->bytes = grown;
    out->capacity = capacity;
  }
  std::memcpy(out->bytes + out->size, data, length);
  out->size += length;
}

extern "C" void FlushPng(png_structp) {}

extern "C" void KeepPngMessage(png_structp png, png_const_charp message) {
  auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
  std::snprintf(out->message, sizeof out->message, "%s", message);
  // Returning makes libpng jump back to the setjmp in WritePng.
}

extern "C" void IgnorePngWarning(png_structp, png_const_charp) {}

// libpng's write API with its defaults (filters, compression): the same bytes SDL2_image wrote
// for the game's screenshots. libpng reports errors by longjmp, so this function holds nothing
// with a destructor, and the caller's strings are made after it returns.
bool WritePng(const uint8_t* rgba, png_uint_32 width, png_uint_32 height, size_t rowBytes,
              PngOutput* out) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, out, KeepPngMessage, IgnorePngWarning);
  if (!png) {
    std::snprintf(out->message, sizeof out->message, "cannot start libpng");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {  // NOLINT: libpng's way of reporting errors
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (out->message[0] == '\0') std::snprintf(out->message, sizeof out->message, "libpng failed");
    return false;
  }
  png_set_write_fn(png, out, AppendPngBytes, FlushPng);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(png, rgba + size_t(y) * rowBytes);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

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
  if (rowBytes < size_t(width) * 4) {
    return fail("bad row length " + std::to_string(rowBytes) + " for " + std::to_string(width) +
                " pixels");
  }
  PngOutput out;
  const bool written = WritePng(rgba, png_uint_32(width), png_uint_32(height), rowBytes, &out);
  std::optional<std::string> png;
  if (written) png.emplace(reinterpret_cast<const char*>(out.bytes), out.size);
  std::free(out.bytes);
  if (!png) return fail(out.message);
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
