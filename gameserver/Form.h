#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gameserver {

/// The fields of a URL-encoded form (a POST body or a query), decoded. Reading is strict: a field that is
/// there but not of the kind asked for is an error, never a silent default.
class Form {
 public:
  /// Limits on what a request may carry.
  static constexpr std::size_t maxFields = 16;
  static constexpr std::size_t maxNameBytes = 32;
  static constexpr std::size_t maxValueBytes = 2048;

  /// Decodes "a=1&b=x%20y" ("+" is a space). Nothing, with `error` set, for bad percent escapes, too many or too
  /// long fields, a field named twice, or text that is not UTF-8.
  static std::optional<Form> Parse(std::string_view encoded, std::string* error);

  std::optional<std::string_view> Text(std::string_view name) const;
  bool Has(std::string_view name) const { return Text(name).has_value(); }

  /// A field read as a kind; `error` says why not (absent, or not of that kind).
  std::optional<std::int32_t> Int(std::string_view name, std::string* error) const;
  /// "True"/"False" as the game writes them; "true", "false", "1" and "0" too.
  std::optional<bool> Bool(std::string_view name, std::string* error) const;

  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace gameserver
