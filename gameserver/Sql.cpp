/*
 * Reads column values in the type the caller wants, which hides that one back end returns integers
 * as text and the other as numbers.
 */
#include "gameserver/Sql.h"

#include <charconv>

namespace gameserver {

std::int64_t SqlRow::Int(std::size_t column) const {
  const SqlValue& v = values_.at(column);
  if (const auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (const auto* s = std::get_if<std::string>(&v)) {
    std::int64_t out = 0;
    const auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), out);
    // The whole text must be a number: "12" gives 12, while "12ab" throws. NULL falls through to
    // 0, so use `IsNull` where the difference matters.
    if (ec == std::errc() && end == s->data() + s->size()) return out;
    throw SqlError(SqlError::Kind::Other, "column " + std::to_string(column) + " is not an integer: " + *s);
  }
  return 0;
}

std::string SqlRow::Text(std::size_t column) const {
  const SqlValue& v = values_.at(column);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  return {};
}

bool SqlRow::IsNull(std::size_t column) const { return std::holds_alternative<std::nullptr_t>(values_.at(column)); }

std::optional<SqlRow> SqlConnection::QueryOne(std::string_view sql, const std::vector<SqlValue>& params) {
  // All rows are fetched and only the first is kept, so the statement itself should limit its
  // result.
  SqlRows rows = Query(sql, params);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

}  // namespace gameserver
