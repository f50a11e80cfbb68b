/*
 * Converts messages to names and back through one table, where a message's number is its index.
 */
#include "game/core/CoreMessage.h"

std::string_view ToString(CoreMessage message) {
  const auto& names = engine::EnumNames<CoreMessage>::names;
  const auto i = static_cast<std::int32_t>(message);
  // The sign is tested first, since a negative number cast to an unsigned type would become a huge
  // one.
  if (i < 0 || static_cast<std::size_t>(i) >= names.size()) return "UNKNOWN";
  return names[static_cast<std::size_t>(i)];
}

std::optional<CoreMessage> TryParseCoreMessage(std::string_view name) {
  const auto& names = engine::EnumNames<CoreMessage>::names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (name == names[i]) return static_cast<CoreMessage>(i);
  return std::nullopt;
}
