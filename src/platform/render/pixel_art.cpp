// Parser for the pixel-art text format described in pixel_art.h.
#include "platform/render/pixel_art.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

constexpr int kMaxSide = 1024;

// Returns a view into the same text, so nothing is copied and the text must outlive the result.
std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Split(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Shows a character readably in a message, escaping bytes that are not printable ASCII.
std::string Show(char c) {
  // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and index
  // kHex out of range.
  auto u = static_cast<unsigned char>(c);
  if (u > 32 && u < 127) return std::string("'") + c + "'";
  static const char* kHex = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[u >> 4] + kHex[u & 15];
}

// '.' already means transparent, and a row starting with '#' would read as a comment, so neither
// can be a palette character.
bool IsPaletteChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return u > 32 && u < 127 && c != '.' && c != '#';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Leaves `out` untouched on failure. Each digit shifts in 4 bits, so 8 digits fill the value
// exactly; with 6, "FF8000" gives 0xFF8000 and then 0xFF8000FF once the opaque alpha is appended.
bool ParseColour(std::string_view s, uint32_t& out) {
  if (s.size() != 6 && s.size() != 8) return false;
  uint32_t v = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(d);
  }
  out = s.size() == 6 ? (v << 8) | 0xFFu : v;
  return true;
}

// Parses "WxH" with 1 <= W, H <= kMaxSide.
bool ParseSize(std::string_view s, int& w, int& h) {
  size_t x = s.find('x');
  if (x == std::string_view::npos) return false;
  auto num = [](std::string_view d, int& out) {
    // Four digits cap v at 9999, so it cannot overflow before the range check; leading zeros are
    // accepted.
    if (d.empty() || d.size() > 4) return false;
    int v = 0;
    for (char c : d) {
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    out = v;
    return v >= 1 && v <= kMaxSide;
  };
  // The split is at the first 'x', so in "16x8x2" the height part is "8x2" and fails on its second
  // character.
  return num(s.substr(0, x), w) && num(s.substr(x + 1), h);
}

// State for parsing one text. ParseWith fills the members by position, so their order must match
// its initializer.
struct Parser {
  std::string_view fileName;
  PixelPalettes& palettes;
  // Sprites already known (other files), by name, to catch names used twice.
  const std::map<std::string, PixelImage>* known = nullptr;
  PixelArtResult result;

  // Drops the sprites parsed so far, so an error never comes with a partial result; palettes
  // already added stay. Returns false so that callers can fail and return in one statement.
  bool Fail(size_t line, const std::string& what) {
    result.sprites.clear();
    result.error = std::string(fileName) + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  bool Run(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    // The `<=` yields a final empty line when the text ends in a newline, and one empty line for
    // an empty text. Setting start past the size ends the loop.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      lines.push_back(Trim(text.substr(start, end - start)));
      start = end + 1;
    }
    // Local to one text although palettes outlive it: a sprite that relies on a palette from an
    // earlier file must name it, or follow a sprite here that did.
    std::string current;  // current palette name; empty when none yet in this file
    std::map<char, uint32_t>* open = nullptr;  // palette taking "C RRGGBB" lines
    for (size_t i = 0; i < lines.size(); ++i) {
      const size_t lineNo = i + 1;
      std::string_view line = lines[i];
      if (line.empty() || line.front() == '#') continue;
      // The line is trimmed and not empty, so there is at least one word and f[0] is valid.
      std::vector<std::string_view> f = Split(line);
      if (f[0] == "palette") {
        if (f.size() != 2) return Fail(lineNo, "bad header: expected 'palette NAME'");
        std::string name(f[1]);
        if (palettes.count(name)) return Fail(lineNo, "duplicate palette '" + name + "'");
        // Map nodes do not move on insertion, so the pointer stays valid. The palette is
        // registered even if no entry follows, and its name is then taken.
        open = &palettes[name];
        current = name;
      } else if (f[0] == "sprite") {
        // A sprite closes the palette, so later colour entries need a new palette line.
        open = nullptr;
        if (!Sprite(lines, i, f, current)) return false;
      } else if (open != nullptr) {
        if (f[0].size() != 1 || f.size() != 2)
          return Fail(lineNo, "bad palette entry: expected 'C RRGGBB' or 'C RRGGBBAA'");
        char c = f[0][0];
        if (!IsPaletteChar(c))
          return Fail(lineNo, "bad palette char " + Show(c) +
                                  ": use printable ASCII other than space, '.' and '#'");
        uint32_t colour = 0;
        if (!ParseColour(f[1], colour))
          return Fail(lineNo,
                      "bad colour '" + std::string(f[1]) + "': expected RRGGBB or RRGGBBAA");
        if (open->count(c)) return Fail(lineNo, "palette char " + Show(c) + " defined twice");
        (*open)[c] = colour;
      } else {
        // Surplus sprite rows usually end up here too, because Sprite consumes only the declared
        // number of rows and no palette is open afterwards.
        return Fail(lineNo, "bad header: expected 'palette NAME' or 'sprite NAME WxH'");
      }
    }
    return true;
  }

  // Parses a sprite header at lines[i] and its rows; on success leaves i on the last row.
  bool Sprite(const std::vector<std::string_view>& lines, size_t& i,
              const std::vector<std::string_view>& f, std::string& current) {
    const size_t headerLine = i + 1;
    int w = 0, h = 0;
    if ((f.size() != 3 && f.size() != 5) || (f.size() == 5 && f[3] != "palette") ||
        !ParseSize(f[2], w, h))
      return Fail(headerLine,
                  "bad header: expected 'sprite NAME WxH [palette NAME]' with sides "
                  "1 to " +
                      std::to_string(kMaxSide));
    std::string name(f[1]);
    if (f.size() == 5) {
      std::string pal(f[4]);
      if (!palettes.count(pal)) return Fail(headerLine, "unknown palette '" + pal + "'");
      current = pal;
    }
    if (current.empty()) return Fail(headerLine, "sprite '" + name + "' has no palette");
    // The first lookup covers this text and the second the earlier files; `known` is null when a
    // text is parsed on its own.
    if (result.sprites.count(name) || (known && known->count(name)))
      return Fail(headerLine, "duplicate sprite name '" + name + "'");
    // The lookup cannot add an empty palette: `current` is set only to names that were just
    // created or found in the map.
    const std::map<char, uint32_t>& pal = palettes[current];
    PixelImage img;
    img.width = w;
    img.height = h;
    // ParseSize limits each side to 1024, so this reserves at most 1048576 pixels.
    img.rgba.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int row = 0; row < h; ++row) {
      size_t li = i + 1 + static_cast<size_t>(row);
      std::string_view r = li < lines.size() ? lines[li] : std::string_view();
      std::vector<std::string_view> words = Split(r);
      // Checked before the length, so that a sprite cut short by the next header is reported as
      // missing rows at its own header, not as a row of the wrong length.
      bool isHeader = !words.empty() && (words[0] == "sprite" || words[0] == "palette");
      if (li >= lines.size() || r.empty() || r.front() == '#' || isHeader)
        return Fail(headerLine, "too few rows: sprite '" + name + "' has " + std::to_string(row) +
                                    " rows, needs " + std::to_string(h));
      if (r.size() != static_cast<size_t>(w))
        return Fail(li + 1, "wrong row length in sprite '" + name +
                                "': " + std::to_string(r.size()) + " characters, needs " +
                                std::to_string(w));
      for (size_t col = 0; col < r.size(); ++col) {
        char c = r[col];
        if (c == '.') {
          img.rgba.push_back(0);
          continue;
        }
        auto it = pal.find(c);
        if (it == pal.end())
          return Fail(li + 1, "unknown palette char " + Show(c) + " at column " +
                                  std::to_string(col + 1) + " in sprite '" + name + "' (palette '" +
                                  current + "')");
        img.rgba.push_back(it->second);
      }
    }
    // Run's loop then steps past the last row. With the header at index 4 and 3 rows, i becomes 7
    // and the loop goes on at 8.
    i += static_cast<size_t>(h);
    result.sprites.emplace(std::move(name), std::move(img));
    return true;
  }
};

PixelArtResult ParseWith(std::string_view text, std::string_view fileName, PixelPalettes& palettes,
                         const std::map<std::string, PixelImage>* known) {
  Parser p{fileName, palettes, known, {}};
  p.Run(text);
  // Run's return value can be ignored because result.error carries the failure. The explicit move
  // is needed since a returned member is not moved implicitly.
  return std::move(p.result);
}

}  // namespace

PixelArtResult ParsePixelArt(std::string_view text, std::string_view fileName,
                             PixelPalettes& palettes) {
  return ParseWith(text, fileName, palettes, nullptr);
}

PixelArtResult LoadPixelArtFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  PixelArtResult out;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    out.error = folder + ": not a folder";
    return out;
  }
  std::vector<fs::path> files;
  // The error_code overloads report failures through `ec` instead of throwing; a failed step ends
  // the loop and is reported below.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p.extension() == ".art" && p.filename() != "palettes.art" && it->is_regular_file(ec))
      files.push_back(p);
  }
  if (ec) {
    out.error = folder + ": cannot list: " + ec.message();
    return out;
  }
  // Directory order is unspecified. Sorting fixes which palettes each file can use and which file
  // is blamed for a duplicate name.
  std::sort(files.begin(), files.end(),
            [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  fs::path palettesFile = fs::path(folder) / "palettes.art";
  // Left out of the listing above and put in front here, so every other file can name its
  // palettes.
  if (fs::is_regular_file(palettesFile, ec)) files.insert(files.begin(), palettesFile);

  PixelPalettes palettes;
  for (const fs::path& p : files) {
    std::string name = p.filename().string();
    std::ifstream in(p, std::ios::binary);
    if (!in.is_open()) return PixelArtResult{{}, name + ":0: cannot open file"};
    std::stringstream buf;
    buf << in.rdbuf();
    // The parser's views point into this temporary string, which lives until the call ends; the
    // result owns its own strings and pixels.
    PixelArtResult r = ParseWith(buf.str(), name, palettes, &out.sprites);
    if (!r.error.empty()) return r;
    // Moves the map nodes without copying pixels. Names cannot clash, as the parser already
    // checked them against out.sprites.
    out.sprites.merge(r.sprites);
  }
  return out;
}
