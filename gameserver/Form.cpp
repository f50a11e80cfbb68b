/*
 * Splits URL-encoded text into fields, decodes and checks them, and reads them back as text, whole
 * numbers or flags. Parse is all or nothing: the first bad field ends it and no partial form is
 * returned. Int and Bool both look the field up through Text and word an absent field differently
 * from a malformed one, so a caller can pass the message on.
 */
#include "gameserver/Form.h"

#include <charconv>

#include "gameserver/Utf8.h"

namespace gameserver {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Each escape becomes one byte: "%41" gives 4 * 16 + 1 = 65, the letter A.
std::optional<std::string> Decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out.push_back(' ');
    } else if (s[i] == '%') {
      // For "%4" the test is 0 + 2 >= 2, so a cut escape is refused before s[i + 2] is read.
      if (i + 2 >= s.size()) return std::nullopt;
      const int hi = HexDigit(s[i + 1]);
      const int lo = HexDigit(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

}  // namespace

std::optional<Form> Form::Parse(std::string_view encoded, std::string* error) {
  const auto fail = [&](std::string why) -> std::optional<Form> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  Form form;
  std::size_t start = 0;
  while (start <= encoded.size()) {
    std::size_t end = encoded.find('&', start);
    if (end == std::string_view::npos) end = encoded.size();
    const std::string_view pair = encoded.substr(start, end - start);
    start = end + 1;
    // Empty pairs are skipped: "a=1&&b=2&" has two fields, and an empty text gives an empty form.
    if (pair.empty()) {
      if (end == encoded.size()) break;
      continue;
    }
    const std::size_t eq = pair.find('=');
    // Splitting comes before decoding, so an escaped & or = stays part of the text. Only the first
    // = divides: "a=b=c" is field a with the value "b=c".
    auto name = Decode(pair.substr(0, eq));
    auto value = Decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
    if (!name || !value) return fail("a form field has a bad percent escape");
    if (name->empty()) return fail("a form field has no name");
    if (name->size() > maxNameBytes || value->size() > maxValueBytes)
      return fail("form field \"" + name->substr(0, maxNameBytes) + "\" is too long");
    if (!IsUtf8(*name) || !IsUtf8(*value)) return fail("form field \"" + *name + "\" is not UTF-8 text");
    // Names are compared decoded, so "a=1&%61=2" is a repeat.
    if (form.Has(*name)) return fail("form field \"" + *name + "\" is given twice");
    // Tested before the field is added: 16 fit and the 17th fails.
    if (form.fields_.size() == maxFields)
      return fail("the form has more than " + std::to_string(maxFields) + " fields");
    form.fields_.emplace_back(std::move(*name), std::move(*value));
    if (end == encoded.size()) break;
  }
  return form;
}

// The view points into this form's own storage and must not outlive it.
std::optional<std::string_view> Form::Text(std::string_view name) const {
  for (const auto& [n, v] : fields_)
    if (n == name) return std::string_view(v);
  return std::nullopt;
}

std::optional<std::int32_t> Form::Int(std::string_view name, std::string* error) const {
  const auto text = Text(name);
  if (!text) {
    if (error) *error = "form field \"" + std::string(name) + "\" is missing";
    return std::nullopt;
  }
  std::int32_t v = 0;
  // from_chars takes a minus but no plus or leading space, and reports a value outside 32 bits as
  // an error. It stops at the first foreign character, so "12x" is caught by the comparison of
  // `end`.
  const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
  if (ec != std::errc() || end != text->data() + text->size() || text->empty()) {
    if (error) *error = "form field \"" + std::string(name) + "\" must be a whole number";
    return std::nullopt;
  }
  return v;
}

std::optional<bool> Form::Bool(std::string_view name, std::string* error) const {
  const auto text = Text(name);
  if (!text) {
    if (error) *error = "form field \"" + std::string(name) + "\" is missing";
    return std::nullopt;
  }
  if (*text == "True" || *text == "true" || *text == "1") return true;
  if (*text == "False" || *text == "false" || *text == "0") return false;
  if (error) *error = "form field \"" + std::string(name) + "\" must be True or False";
  return std::nullopt;
}

}  // namespace gameserver
