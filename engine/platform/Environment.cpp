/*
 * Wraps getenv as a lookup that copies each value out; a variable set to empty stays distinct from
 * an unset one.
 */
#include "engine/platform/Environment.h"

#include <cstdlib>

namespace engine {

EnvLookup SystemEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  };
}

}  // namespace engine
