#pragma once
#include <string>
#include <string_view>

namespace engine {

/// The one shape every data file under data/ is written in, so that files diff cleanly and read alike: objects with
/// one member per line, arrays with one element per line, two spaces of indent per level, keys in the file's own
/// order, and a newline at the end; an array of numbers that fits in `kDataLineWidth` columns (a vector, a colour,
/// a level list) stays on one line. `tools/datafmt` rewrites files in this shape and the data check rejects others.
constexpr size_t kDataLineWidth = 120;

/// `text` (one JSON document) in the data file shape. Throws std::invalid_argument("malformed JSON: ...") when it
/// does not parse.
std::string FormatDataText(std::string_view text);

}  // namespace engine
