#include "engine/ui/Utf8.h"

namespace engine::utf8 {
namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
// Bytes of the character that starts with `c` (1 for a byte that starts none).
size_t LeadLength(unsigned char c) {
  if (c >= 0xF0 && c < 0xF8) return 4;
  if (c >= 0xE0) return c < 0xF0 ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}
// Length of the character at `i`, never running past the end or into the next character.
size_t CharAt(std::string_view s, size_t i) {
  size_t want = LeadLength(static_cast<unsigned char>(s[i]));
  size_t n = 1;
  while (n < want && i + n < s.size() && IsContinuation(static_cast<unsigned char>(s[i + n]))) ++n;
  return n;
}
}  // namespace

size_t Length(std::string_view s) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); i += CharAt(s, i)) ++count;
  return count;
}

std::string_view Prefix(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t k = 0; k < n && i < s.size(); ++k) i += CharAt(s, i);
  return s.substr(0, i);
}

void PopBack(std::string& s) {
  if (s.empty()) return;
  // Walk back to the lead byte, as long as the continuation bytes really belong to it.
  size_t i = s.size() - 1;
  size_t back = 0;
  while (i > 0 && back < 3 && IsContinuation(static_cast<unsigned char>(s[i]))) {
    --i;
    ++back;
  }
  if (CharAt(s, i) == s.size() - i)
    s.erase(i);
  else
    s.pop_back();
}

std::string Printable(std::string_view typed) {
  std::string out;
  out.reserve(typed.size());
  for (char ch : typed) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) continue;
    out.push_back(ch);
  }
  return out;
}

}  // namespace engine::utf8
