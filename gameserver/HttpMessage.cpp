/*
 * Finds request headers by name; the views returned point into the request's own strings, so they
 * must not outlive it or a change to its headers.
 */
#include "gameserver/HttpMessage.h"

#include <algorithm>
#include <cctype>

namespace gameserver {

bool SameHeaderName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values other than EOF, hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view HttpRequest::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (SameHeaderName(n, name)) return v;
  return {};
}

std::vector<std::string_view> HttpRequest::Headers(std::string_view name) const {
  std::vector<std::string_view> values;
  for (const auto& [n, v] : headers)
    if (SameHeaderName(n, name)) values.push_back(v);
  return values;
}

}  // namespace gameserver
