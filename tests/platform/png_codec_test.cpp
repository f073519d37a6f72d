// PNG encoding and decoding of RGBA pixels.
#include "platform/render/png_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Every pixel different in every channel, alpha included, so a swapped channel or row shows.
std::vector<uint8_t> Gradient(int width, int height, size_t rowBytes) {
  std::vector<uint8_t> px(rowBytes * size_t(height), 0xEE);  // the padding after each row
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = px.data() + size_t(y) * rowBytes + size_t(x) * 4;
      p[0] = uint8_t(x * 7 + y);
      p[1] = uint8_t(y * 13 + 1);
      p[2] = uint8_t(x * y + 2);
      p[3] = uint8_t(255 - x - y * 3);
    }
  }
  return px;
}

// The CRC-32 of PNG chunks (ISO 3309), bit by bit.
uint32_t Crc32(const std::string& bytes) {
  uint32_t c = 0xFFFFFFFF;
  for (char b : bytes) {
    c ^= uint8_t(b);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320 ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFF;
}

TEST(Png, RoundTripsRgbaPixelsWithPaddedRows) {
  const int w = 37, h = 11;
  for (size_t rowBytes : {size_t(w) * 4, size_t(w) * 4 + 6}) {
    SCOPED_TRACE(rowBytes);
    const std::vector<uint8_t> px = Gradient(w, h, rowBytes);
    std::string error;
    const auto png = EncodePng(px.data(), w, h, rowBytes, &error);
    ASSERT_TRUE(png) << error;
    // Signature, then IHDR: width, height, 8 bits, colour type 6 (RGBA), no interlace.
    ASSERT_GT(png->size(), 33u);
    EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png->substr(12, 4), "IHDR");
    EXPECT_EQ(uint8_t((*png)[19]), w);
    EXPECT_EQ(uint8_t((*png)[23]), h);
    EXPECT_EQ((*png)[24], 8);
    EXPECT_EQ((*png)[25], 6);
    EXPECT_EQ((*png)[28], 0);
    // Then only the pixels and the end: no colour-space or other chunks, as screenshots always
    // had (a file of the same frame stays the same file).
    std::vector<std::string> chunks;
    for (size_t at = 8; at + 8 <= png->size();) {
      const uint32_t length = uint32_t(uint8_t((*png)[at])) << 24 |
                              uint32_t(uint8_t((*png)[at + 1])) << 16 |
                              uint32_t(uint8_t((*png)[at + 2])) << 8 | uint8_t((*png)[at + 3]);
      chunks.push_back(png->substr(at + 4, 4));
      at += 12 + length;
    }
    EXPECT_EQ(chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));

    const auto back = DecodePng(*png, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, w);
    EXPECT_EQ(back->height, h);
    EXPECT_EQ(back->pixels, Gradient(w, h, size_t(w) * 4));
  }
}

TEST(Png, RefusesWhatItCannotEncodeOrDecodeWithAMessage) {
  const std::vector<uint8_t> px(size_t(64) * 4, 0);
  struct Case {
    const char* name;
    const uint8_t* pixels;
    int width, height;
    size_t rowBytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no pixels", nullptr, 8, 8, 32, "no pixels"},
      {"no width", px.data(), 0, 8, 32, "no pixels"},
      {"short rows", px.data(), 8, 8, 31, "row length"},
      {"too wide", px.data(), 20000, 1, 80000, "larger than 16384"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(EncodePng(c.pixels, c.width, c.height, c.rowBytes, &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }

  std::string error;
  const auto png = EncodePng(px.data(), 8, 8, 32, &error);
  ASSERT_TRUE(png) << error;
  for (const std::string& bad :
       {std::string(), std::string("not a png at all"), png->substr(0, png->size() / 2)}) {
    error.clear();
    EXPECT_FALSE(DecodePng(bad, &error)) << bad.size();
    EXPECT_FALSE(error.empty()) << bad.size();
  }
  // A valid header that claims 20000 x 20000 pixels (1.6 GB): refused before they are allocated.
  std::string huge = *png;
  for (size_t at : {16u, 20u}) {
    huge[at + 2] = char(0x4E);
    huge[at + 3] = char(0x20);
  }
  const uint32_t crc = Crc32(huge.substr(12, 17));  // "IHDR" and its 13 bytes
  for (int i = 0; i < 4; ++i) huge[29 + size_t(i)] = char(crc >> (24 - 8 * i));
  error.clear();
  EXPECT_FALSE(DecodePng(huge, &error));
  EXPECT_NE(error.find("20000x20000 pixels is larger than 16384"), std::string::npos) << error;
}

}  // namespace
