#pragma once
#include <string>

namespace engine {

/// The file of the font family `family` (regular or bold) as fontconfig finds it on this system, or `fallback` when
/// fontconfig has no face of that family (it would otherwise answer with whatever face it likes best).
std::string FindFontFile(const std::string& family, bool bold, const std::string& fallback);

}  // namespace engine
