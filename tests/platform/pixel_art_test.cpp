/*
 * Exercises the pixel-art text format, first by parsing strings held in memory, then by loading a
 * scratch folder and the game's own art folder. A parse adds palettes to a map the caller owns, so
 * a later text can use those of an earlier one, while sprites come back in the result of that
 * parse alone. An empty error string means success; with an error the sprites must be empty.
 * Pixels are compared as 0xRRGGBBAA values, row by row from the top, so the low byte is the alpha.
 */
#include "platform/render/pixel_art.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

TEST(PixelArt, DecodesPixelsAlphaAndCarriesPalettesAcrossTexts) {
  PixelPalettes palettes;
  // The text mixes indentation, lower-case hex, a blank line and both line endings, none of which
  // may change the result. Six digits get alpha FF, so r is 0xFF0000FF; eight digits bring their
  // own, so g is 0x00FF0080; '.' is 0. The row "r.g" thus decodes to red, 0, green.
  PixelArtResult base = ParsePixelArt(
      "# shared colours\n"
      "palette base\n"
      "  r FF0000\n"
      "g 00ff0080\n"
      "\n"
      "sprite tiny 3x2\r\n"
      "r.g\r\n"
      "gr.\n",
      "base.art", palettes);
  ASSERT_EQ(base.error, "");
  // Stops the test here if the sprite is absent, since at() below would throw.
  ASSERT_EQ(base.sprites.count("tiny"), 1u);
  const PixelImage& tiny = base.sprites.at("tiny");
  EXPECT_EQ(tiny.width, 3);
  EXPECT_EQ(tiny.height, 2);
  EXPECT_EQ(tiny.rgba,
            (std::vector<uint32_t>{0xFF0000FF, 0, 0x00FF0080, 0x00FF0080, 0xFF0000FF, 0}));

  // A second text uses the palette from the first by name, defines its own, and a sprite
  // without a palette clause takes the one most recently named.
  PixelArtResult more = ParsePixelArt(
      "palette other\n"
      "b 0000FF\n"
      "sprite usesBase 2x1 palette base\n"
      "gr\n"
      "sprite stillBase 1x1\n"
      "r\n"
      "sprite blue 1x2 palette other\n"
      "b\n"
      ".\n",
      "more.art", palettes);
  ASSERT_EQ(more.error, "");
  EXPECT_EQ(more.sprites.at("usesBase").rgba, (std::vector<uint32_t>{0x00FF0080, 0xFF0000FF}));
  // The palette 'other' has no r, so this value shows that the clause on usesBase made 'base' the
  // current palette again, although 'other' was the last one defined.
  EXPECT_EQ(more.sprites.at("stillBase").rgba, (std::vector<uint32_t>{0xFF0000FF}));
  EXPECT_EQ(more.sprites.at("blue").rgba, (std::vector<uint32_t>{0x0000FFFF, 0}));
  // Both palettes stay in the caller's map, but the sprites of the first text do not reappear in
  // the second result.
  EXPECT_EQ(palettes.size(), 2u);
  EXPECT_EQ(more.sprites.count("tiny"), 0u);
}

TEST(PixelArt, MalformedInputNamesFileAndLine) {
  const std::string pal = "palette p\nr FF0000\n";  // lines 1-2
  struct Case {
    std::string text;
    std::string expectedPrefix;  // "x.art:LINE: " and the start of the message
  };
  const std::vector<Case> cases = {
      {pal + "sprite a 2x1\nrx\n", "x.art:4: unknown palette char 'x' at column 2"},
      {pal + "sprite a 2x2\nrr\nr\n", "x.art:5: wrong row length"},
      {pal + "sprite a 2x2\nrr\nrrr\n", "x.art:5: wrong row length"},
      {pal + "sprite a 2x3\nrr\nrr\n", "x.art:3: too few rows"},
      {pal + "sprite a 1x2\nr\n\nr\n", "x.art:3: too few rows"},
      {pal + "sprite a 1x2\nr\nsprite b 1x1\nr\n", "x.art:3: too few rows"},
      {pal + "sprite a 1x1\nr\n# fine\nsprite a 1x1\nr\n", "x.art:6: duplicate sprite name 'a'"},
      {pal + "sprite a 16\n", "x.art:3: bad header"},
      {pal + "sprite a 0x4\n", "x.art:3: bad header"},
      {pal + "sprite a 2000x4\n", "x.art:3: bad header"},
      {pal + "sprite a 1x1 palette\nr\n", "x.art:3: bad header"},
      {pal + "sprite a 1x1 colours p\nr\n", "x.art:3: bad header"},
      {pal + "sprite a 1x1 palette nope\nr\n", "x.art:3: unknown palette 'nope'"},
      {"sprite a 1x1\nr\n", "x.art:1: sprite 'a' has no palette"},
      {"palette\n", "x.art:1: bad header"},
      {"\n\nhello world\n", "x.art:3: bad header"},
      {pal + "g 00GG00\n", "x.art:3: bad colour '00GG00'"},
      {pal + "g 12345\n", "x.art:3: bad colour"},
      {pal + "g 1234567\n", "x.art:3: bad colour"},
      {pal + "gg 123456\n", "x.art:3: bad palette entry"},
      {pal + ". 123456\n", "x.art:3: bad palette char '.'"},
      {pal + "r 00FF00\n", "x.art:3: palette char 'r' defined twice"},
      {pal + "palette p\n", "x.art:3: duplicate palette 'p'"},
      {pal + "sprite a 1x1\n\xC3\n", "x.art:4: unknown palette char byte 0xC3"},
  };
  for (const Case& c : cases) {
    // A fresh map for each case keeps the palette p of one case out of the next.
    PixelPalettes palettes;
    PixelArtResult r = ParsePixelArt(c.text, "x.art", palettes);
    // Only the start is compared, so a case may leave out the end of its message. An error shorter
    // than the prefix, even an empty one, simply compares unequal.
    EXPECT_EQ(r.error.substr(0, c.expectedPrefix.size()), c.expectedPrefix)
        << "input:\n"
        << c.text << "error: " << r.error;
    // Holds even where a sprite was complete before the error, as in the duplicate name case,
    // whose first 'a' is valid.
    EXPECT_TRUE(r.sprites.empty()) << c.text;
  }
}

// Every cut of a good text either parses or fails with a located message, never reading past
// the end (the sanitizer build checks that) and never returning half-decoded sprites.
TEST(PixelArt, EveryTruncationParsesOrFailsCleanly) {
  // Carries both line endings, both colour lengths, a comment, and sprites with and without a
  // palette clause, so the cuts fall inside each of these.
  const std::string good =
      "palette p\r\nr FF0000\nG 00ff0080\n# c\nsprite a 3x2\nr.G\nGGr\nsprite b 1x1 palette p\nr\n";
  // Runs from the empty text to the whole one. Either outcome is accepted because a cut may leave
  // a valid form: 00ff0080 cut to 00ff00 is still a six-digit colour.
  for (size_t n = 0; n <= good.size(); ++n) {
    PixelPalettes palettes;
    PixelArtResult r = ParsePixelArt(std::string_view(good).substr(0, n), "p.art", palettes);
    if (r.error.empty()) {
      for (const auto& [name, img] : r.sprites)
        EXPECT_EQ(img.rgba.size(), static_cast<size_t>(img.width * img.height)) << name;
    } else {
      // Searching backwards from position 0 can match only at the very start, so 0 means the error
      // begins with the file name.
      EXPECT_EQ(r.error.rfind("p.art:", 0), 0u) << r.error;
      EXPECT_TRUE(r.sprites.empty()) << n;
    }
  }
}

TEST(PixelArt, FolderLoadsPalettesFirstAndRejectsNamesUsedTwice) {
  namespace fs = std::filesystem;
  // The process id keeps test programs running at the same time out of each other's folder;
  // removing it first clears what an earlier run with the same id left behind.
  fs::path dir = fs::temp_directory_path() / ("pixel_art_test_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the file is fully written before a
  // load reads it.
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
  };
  // "a.art" sorts before "palettes.art" but must see its palette; "b.art" sees a.art's palette.
  write("palettes.art", "palette p\nr FF0000\n");
  write("a.art", "palette q\nk 000000\nsprite one 1x1 palette p\nr\n");
  write("b.art", "sprite two 1x1 palette q\nk\n");
  // Its text would be a bad header if parsed, so the empty error below shows that files without
  // the .art extension are passed over.
  write("notes.txt", "not art\n");
  PixelArtResult ok = LoadPixelArtFolder(dir.string());
  EXPECT_EQ(ok.error, "");
  // Has to come before the lookups below, because operator[] would insert an empty sprite for a
  // missing name and change the count.
  EXPECT_EQ(ok.sprites.size(), 2u);
  EXPECT_EQ(ok.sprites["one"].rgba, std::vector<uint32_t>{0xFF0000FF});
  EXPECT_EQ(ok.sprites["two"].rgba, std::vector<uint32_t>{0x000000FF});

  write("c.art", "# again\nsprite one 1x1 palette p\nr\n");
  PixelArtResult dup = LoadPixelArtFolder(dir.string());
  EXPECT_EQ(dup.error, "c.art:2: duplicate sprite name 'one'");
  EXPECT_TRUE(dup.sprites.empty());
  fs::remove_all(dir);

  EXPECT_NE(LoadPixelArtFolder((dir / "missing").string()).error, "");
}

TEST(PixelArt, GameArtLoadsWithEverySpriteAtItsSize) {
  PixelArtResult art = LoadPixelArtFolder(std::string(BLOCKYARD_CONTENT_DIR) + "/art");
  ASSERT_EQ(art.error, "");
  // Each group pairs a list of names with the width and height they share. New art of a fixed size
  // belongs in the group of that size.
  std::vector<std::pair<std::vector<std::string>, std::pair<int, int>>> groups = {
      {{"grass",      "dirt",          "wood",           "wood2",
        "leaves",     "stone",         "stoneBlock",     "bookshelf",
        "chest",      "craftingTable", "brick",          "coal",
        "coalBlock",  "diamond",       "diamondBlock",   "flower1",
        "flower2",    "flower3",       "furnace",        "glassBlue",
        "glassWhite", "glassYellow",   "gold",           "goldBlock",
        "ice",        "iron",          "ironBlock",      "ironBar",
        "ladder",     "mushroom",      "mushroom1Block", "mushroom2Block",
        "pumpkin",    "sand",          "sandBlock",      "tallgrass",
        "tnt",        "treeBranch",    "wheat0",         "wheat1",
        "carrot0",    "carrot1",       "melon0",         "melon1",
        "lava",       "water",         "woodFence",      "woodFence2",
        "stoneFence", "stoneFence2",   "cake",           "bed",
        "piston",     "chicken0",      "chicken1",       "apple",
        "bread",      "chickenCooked", "chickenRaw",     "cookie",
        "egg",        "flint",         "gunpowder",      "pumpkinPie",
        "feather",    "stick",         "blockCursor",    "panel"},
       {16, 16}},
      {{"door0", "door1"}, {16, 32}},
      {{"pistonHead"}, {16, 4}},
      {{"explosion0", "explosion1", "explosion2"}, {32, 32}},
      {{"sun", "moon", "iconPause", "iconJump", "iconLadder", "iconEat", "iconSleep", "iconDrop",
        "iconMore", "iconSave", "on", "off", "arrowLeft", "arrowRight"},
       {24, 24}},
      {{"cloud"}, {32, 12}},
      {{"stickHead"}, {10, 10}},
      {{"stickBody"}, {3, 14}},
      {{"stickArm"}, {2, 10}},
      {{"stickLeg"}, {2, 11}},
      {{"slot", "slotSelected"}, {40, 40}},
      {{"button"}, {48, 48}},
      {{"joystickBase"}, {64, 64}},
      {{"joystickKnob"}, {32, 32}},
      {{"heart"}, {9, 9}},
      {{"healthBar"}, {32, 4}},
  };
  for (const auto& [names, size] : groups) {
    for (const std::string& name : names) {
      auto it = art.sprites.find(name);
      // Must be an ASSERT: the lines below dereference the iterator, which is not allowed for
      // end(). The size checks are EXPECTs, so one run can list several wrong sprites.
      ASSERT_NE(it, art.sprites.end()) << "missing sprite " << name;
      EXPECT_EQ(it->second.width, size.first) << name;
      EXPECT_EQ(it->second.height, size.second) << name;
      ASSERT_EQ(it->second.rgba.size(), static_cast<size_t>(size.first * size.second)) << name;
      bool anyVisible = false;
      // One pixel with a nonzero alpha is enough, so sprites with holes pass and only a wholly
      // transparent one fails.
      for (uint32_t px : it->second.rgba) anyVisible = anyVisible || (px & 0xFF) != 0;
      EXPECT_TRUE(anyVisible) << name << " is fully transparent";
    }
  }
  // Solid blocks fill their whole cell: a transparent pixel would show the sky through the world.
  for (const char* name :
       {"grass",     "dirt",          "wood",    "wood2",          "stone",          "stoneBlock",
        "bookshelf", "brick",         "coal",    "coalBlock",      "diamond",        "diamondBlock",
        "gold",      "goldBlock",     "iron",    "ironBlock",      "sand",           "sandBlock",
        "tnt",       "craftingTable", "furnace", "mushroom1Block", "mushroom2Block", "melon1",
        "pumpkin",   "ice",           "lava"}) {
    // Each name in this list is also in the groups above, where its presence was asserted. A name
    // listed only here could be missing unnoticed: operator[] would create an empty image and the
    // pixel loop would check nothing.
    const PixelImage& img = art.sprites[name];
    for (size_t i = 0; i < img.rgba.size(); ++i)
      ASSERT_EQ(img.rgba[i] & 0xFF, 0xFFu) << name << " pixel " << i << " is not opaque";
  }
  // The title is about 96x24; it only needs to be wide and short.
  ASSERT_EQ(art.sprites.count("logo"), 1u);
  // A 96x24 title passes with 96 >= 64 and 96 > 48.
  EXPECT_GE(art.sprites["logo"].width, 64);
  EXPECT_GT(art.sprites["logo"].width, 2 * art.sprites["logo"].height);
}
