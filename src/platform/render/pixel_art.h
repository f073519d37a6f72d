// Pixel art as text: the game's sprites are drawn as palettes and rows of characters in
// content/art/*.art. This parser turns that text into RGBA images.
//
// Format (UTF-8 text; only ASCII is meaningful; lines end with "\n" or "\r\n"):
//
//   # a comment: a line whose first non-blank character is '#'
//   palette NAME
//   C RRGGBB
//   C RRGGBBAA
//   sprite NAME WxH [palette NAME]
//   <exactly H rows of exactly W characters>
//
// - Every line is trimmed of surrounding spaces, tabs and '\r' first. Blank lines and comment
//   lines are ignored everywhere except inside the rows of a sprite.
// - "palette NAME" starts a named palette. Each following line "C RRGGBB" or "C RRGGBBAA" maps
//   one character C to a colour, until the next "palette" or "sprite" line. C is one printable
//   ASCII character other than space, '.' and '#'. RRGGBB / RRGGBBAA are exactly 6 or 8 hex
//   digits (either case); 6 digits mean alpha FF. A character may appear once per palette; a
//   palette name may be defined once over all files.
// - '.' is always transparent (0x00000000) and never needs to be defined.
// - "sprite NAME WxH [palette NAME]" declares a sprite W pixels wide and H high (1 to 1024 each,
//   decimal). Without "palette NAME" it uses the current palette: the one most recently started
//   by a "palette" line or named by a "sprite" line in the same file. A named palette must exist
//   already: defined earlier in the same file or in an earlier file (palettes.art is loaded
//   first). Sprite names are unique over all files.
// - The H lines right after the header are the rows, taken in order, top row first: each must
//   have exactly W characters, each '.' or a character of the sprite's palette. A blank line, a
//   comment line, a header line or the end of the text before H rows is "too few rows".
// - A header line has nothing after its last field.
//
// Pixels are row-major, 0xRRGGBBAA. Errors read "file:line: what is wrong", with 1-based lines;
// the first error stops parsing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct PixelImage {
  int width = 0, height = 0;
  std::vector<uint32_t> rgba;  // row-major, 0xRRGGBBAA
};

struct PixelArtResult {
  std::map<std::string, PixelImage> sprites;
  std::string error;  // empty when ok; else "file:line: what is wrong"
};

using PixelPalettes = std::map<std::string, std::map<char, uint32_t>>;

// Parses one art text; `palettes` carries palettes across files (in/out): palettes defined in
// `text` are added to it, even when a later line fails. On error `sprites` is empty. Never throws
// or crashes on malformed input.
PixelArtResult ParsePixelArt(std::string_view text, std::string_view fileName,
                             PixelPalettes& palettes);

// Loads palettes.art (when present) then every other *.art in the folder in name order; a sprite
// name used twice over the files is an error. The first error stops and is reported, and then
// `sprites` is empty.
PixelArtResult LoadPixelArtFolder(const std::string& folder);
