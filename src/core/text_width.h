#pragma once
// How wide a line is drawn in the UI font (DejaVu Sans Bold), from the font's advances, for layouts
// that size a box to its text or a text to its box (the game logic has no font of its own: the
// renderer opens it, and a headless run without a screenshot never does).
#include <string>
#include <string_view>

// The width in pixels of `text` at `px` pixels; a character outside printable ASCII counts as wide
// as "W", so a box sized by this is never too small for the text.
float TextWidthPx(std::string_view text, float px);
// The widest line of a text that may hold line breaks.
float WidestLinePx(std::string_view text, float px);
// `text` with its lines broken at spaces so that each fits `maxWidth` pixels where it can (a word
// wider than that keeps a line of its own); existing line breaks stay.
std::string WrapToWidth(std::string_view text, float px, float maxWidth);
