/*
 * Cuts and measures texts byte by byte, so neither valid UTF-8 nor valid JSON is needed.
 */
#include "game/network/OutsideText.h"

namespace YorlaAPI {

std::string ClipText(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  std::size_t cut = maxBytes;
  // Back off continuation bytes (10xxxxxx) and the lead byte they belong to.
  std::size_t back = 0;
  // text[cut] is the first byte left out. With a cut at 4096, a three-byte character at bytes 4094
  // to 4096 moves the cut back to 4094.
  while (cut > 0 && back < 4 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
    ++back;
  }
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes in all)";
}

std::size_t JsonNestingDepth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket at depth 0 is ignored; the unsigned count would otherwise wrap
      // around.
      --depth;
    }
  }
  return deepest;
}

}  // namespace YorlaAPI
