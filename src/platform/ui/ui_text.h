#pragma once
// A UI text, drawn with the UI font (Ui::fontPath) in its object's RectTransform rectangle:
// aligned left, centred or right, centred vertically; "\n" starts a new line. fontSize is in
// reference pixels of the 1280x720 canvas and scales with the screen like the layout.
//
// On the narrow canvas (RectTransform), a text wider than its rectangle is broken into lines at
// spaces when `wrap` is set; otherwise, and on the wide canvas the layout was made for, it is
// drawn as it is. Texts are not clipped to their rectangle. When the font cannot be opened no text
// is drawn and the renderer says so once (Renderer::messages).
//
// A text on an object with no RectTransform in its parent chain is a world text: it is drawn
// centred on the object's world position, above the world sprites and below the UI (above the UI
// with overUi, after the sprites that are drawn there).
#include <string>

#include "platform/objects/component.h"
#include "platform/objects/math_types.h"

enum class TextAlign { Left, Center, Right };

class UiText : public Component {
 public:
  COMPONENT_CLONE(UiText)
  UiText() = default;
  explicit UiText(std::string t, int size = 28, Color c = {})
      : text(std::move(t)), fontSize(size), color(c) {}

  std::string text;
  int fontSize = 28;
  Color color;
  TextAlign alignment = TextAlign::Center;
  // Legibility over busy backgrounds: a one-pixel (per reference pixel) ring and/or a drop shadow.
  bool outline = false;
  Color outlineColor{0, 0, 0, 1};
  bool shadow = false;
  Color shadowColor{0, 0, 0, 0.5f};
  bool raycastTarget = false;
  bool wrap = false;
  bool overUi = false;  // a world text only
  // Set by an Animator's alpha track; multiplies every colour's alpha when drawn.
  float animatedAlpha = 1;

  Color EffectiveColor() const { return {color.r, color.g, color.b, color.a * animatedAlpha}; }
  // The font size in screen pixels on the current screen (at least 1).
  int PixelSize() const;

  void OnEnable() override;
  void OnDisable() override;
};
