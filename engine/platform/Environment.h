#pragma once
#include <functional>
#include <optional>
#include <string>

namespace engine {

/// Reads one environment variable; an unset variable gives nothing. Injectable so tests need not touch the
/// process environment.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

/// The process environment (getenv).
EnvLookup SystemEnvironment();

}  // namespace engine
