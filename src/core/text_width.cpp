/*
 * Estimates text widths from a fixed table of character advances, so no font is loaded or asked.
 * The other two functions split text at newlines and measure through TextWidthPx: one finds the
 * widest line, the other breaks lines at spaces to fit a width. Nothing is kept between calls.
 */
#include "core/text_width.h"

#include <algorithm>

namespace {

// Advances in thousandths of an em of the printable ASCII characters, from ' ' (32) to '~' (126).
constexpr int kAdvances[95] = {
    348,  456, 521, 838, 696, 1002, 872, 306,  457, 457, 523, 838, 380, 415,  380, 365,
    696,  696, 696, 696, 696, 696,  696, 696,  696, 696, 400, 400, 838, 838,  838, 580,
    1000, 774, 762, 734, 830, 683,  683, 821,  837, 372, 372, 775, 637, 995,  837, 850,
    733,  850, 770, 720, 682, 812,  774, 1103, 771, 724, 725, 457, 365, 457,  838, 500,
    500,  675, 716, 593, 716, 678,  435, 716,  712, 343, 343, 665, 343, 1042, 712, 687,
    716,  716, 493, 595, 478, 712,  652, 924,  645, 652, 582, 712, 365, 712,  838};
// The advance of 'W', the table's largest, so a character outside the table is counted wide.
constexpr int kWidest = 1103;

}  // namespace

float TextWidthPx(std::string_view text, float px) {
  // Summed in whole thousandths and scaled once at the end: "Hi" is 837 + 343 = 1180, so 23.6 at
  // 20 px.
  int em = 0;
  for (char ch : text) {
    const int code = static_cast<unsigned char>(ch);
    if (code >= 0x80 && code < 0xc0) continue;  // a UTF-8 continuation byte: counted with its lead
    em += code >= 32 && code < 127 ? kAdvances[code - 32] : kWidest;
  }
  return static_cast<float>(em) * px / 1000.0f;
}

float WidestLinePx(std::string_view text, float px) {
  float widest = 0;
  size_t start = 0;
  // With <=, an empty text or one ending in a newline still yields a last empty line; end + 1 then
  // passes the size and ends the loop.
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    widest = std::max(widest, TextWidthPx(text.substr(start, end - start), px));
    start = end + 1;
  }
  return widest;
}

std::string WrapToWidth(std::string_view text, float px, float maxWidth) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    if (!out.empty()) out += '\n';
    std::string current;
    size_t word = 0;
    while (word <= line.size()) {
      const size_t space = std::min(line.find(' ', word), line.size());
      const std::string_view next = line.substr(word, space - word);
      if (current.empty()) {
        current = next;
      } else if (TextWidthPx(current + " " + std::string(next), px) <= maxWidth) {
        current += " ";
        current += next;
      } else {
        out += current + "\n";
        // A word wider than maxWidth is never split; it overflows on its own line.
        current = next;
      }
      word = space + 1;
    }
    out += current;
    start = end + 1;
  }
  return out;
}
