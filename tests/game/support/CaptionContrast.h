#pragma once
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

/// WCAG 2 contrast of two opaque colours: (lighter luminance + 0.05) / (darker + 0.05), from 1 (the same) to 21.
double ContrastRatio(engine::Color a, engine::Color b);

/// What a caption needs to be read: 3:1 for large text, 4.5:1 below. Large is WCAG's 18.7 CSS pixels bold or 24
/// regular on a phone whose 720-unit canvas is 360 pixels wide: 37 canvas units bold, 48 regular.
double RequiredContrast(const engine::Text& text);

/// A button's caption and what it is read against.
struct CaptionOnButton {
  std::string path;
  std::string text;
  double ratio = 0;
  double required = 0;
};

/// Every text inside a button or a toggle under `roots`, read against the nearest image above it that is drawn
/// (alpha above one half): the mean of its sprite's opaque pixels behind the middle of the text's rectangle, tinted by
/// the image's colour, or the colour alone without a sprite. A text without such an image, or whose sprite has no
/// pixels to read, is left out.
std::vector<CaptionOnButton> ButtonCaptions(const std::vector<engine::Node*>& roots);
