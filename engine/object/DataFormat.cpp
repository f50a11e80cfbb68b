/*
 * Parses a JSON document and prints it again in one fixed layout, keeping keys in the order they
 * were read. FormatDataText parses, Write recurses through the values and appends to a single
 * string, and Scalar prints the leaves. Write is told how full the current line is, since that
 * decides whether an array of numbers stays on it.
 */
#include "engine/object/DataFormat.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {

namespace {
using ojson = nlohmann::ordered_json;

// Prints object keys too, so quotes and control characters in them are escaped the same way as in
// values.
std::string Scalar(const ojson& j) { return j.dump(-1, ' ', false, ojson::error_handler_t::strict); }

/// "[1, 2.5, 0]" when every element is a number, else empty.
std::string InlineNumbers(const ojson& arr) {
  std::string line = "[";
  for (size_t i = 0; i < arr.size(); ++i) {
    if (!arr[i].is_number()) return {};
    if (i) line += ", ";
    line += Scalar(arr[i]);
  }
  return line + "]";
}

/// Appends `j` to `out`, where the current line already holds `column` characters.
void Write(const ojson& j, int depth, size_t column, std::string& out) {
  const std::string inner(static_cast<size_t>(depth + 1) * 2, ' ');
  const std::string closing(static_cast<size_t>(depth) * 2, ' ');
  if (j.is_object()) {
    if (j.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    size_t i = 0;
    for (auto& [key, value] : j.items()) {
      // At depth 0 the key "pos" gives a head of 2 + 5 + 2 = 9 characters, which leaves 110 for a
      // number array and 1 for its comma.
      std::string head = inner + Scalar(ojson(key)) + ": ";
      out += head;
      Write(value, depth + 1, head.size(), out);
      out += ++i < j.size() ? ",\n" : "\n";
    }
    out += closing + "}";
  } else if (j.is_array()) {
    if (j.empty()) {
      out += "[]";
      return;
    }
    // +1 for the comma that may follow.
    if (std::string line = InlineNumbers(j); !line.empty() && column + line.size() + 1 <= kDataLineWidth) {
      out += line;
      return;
    }
    out += "[\n";
    for (size_t i = 0; i < j.size(); ++i) {
      out += inner;
      Write(j[i], depth + 1, inner.size(), out);
      out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += closing + "]";
  } else {
    out += Scalar(j);
  }
}
}  // namespace

std::string FormatDataText(std::string_view text) {
  ojson j;
  try {
    j = ojson::parse(text);
  } catch (const ojson::exception& e) {
    throw std::invalid_argument(std::string("malformed JSON: ") + e.what());
  }
  std::string out;
  Write(j, 0, 0, out);
  return out + "\n";
}

}  // namespace engine
