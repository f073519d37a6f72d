#pragma once
// The game's own content, read once for the tests that need its entries.
#include <gtest/gtest.h>

#include <string>

#include "scenes/content.h"

inline const Content& RealContent() {
  static const Content content = [] {
    std::string error;
    auto loaded = LoadContent(BLOCKYARD_CONTENT_DIR, &error);
    EXPECT_TRUE(loaded) << error;
    return loaded ? *loaded : Content{};
  }();
  return content;
}
