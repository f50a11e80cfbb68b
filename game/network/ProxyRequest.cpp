/*
 * Backs the on-device request handlers and the text form of their request log. Registrations put
 * handler factories into one process-wide table and take them out again by id. WithRequestId gives
 * a log entry its identity, asking RequestIdOf first whether it has one, and the two list
 * functions turn entries into stored text and back. Reading checks each row by itself, so a bad
 * row is dropped while its neighbours are kept.
 */
#include "game/network/ProxyRequest.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "engine/log/Log.h"

namespace YorlaAPI {

ProxyHandlerRegistry& ProxyHandlerRegistry::Instance() {
  // Built on first use, so static registrations in other .cpp files find it ready in whatever
  // order they run. A registration calls this inside its own constructor, so the registry is
  // finished earlier and destroyed later than a static registration that still has to call Remove.
  static ProxyHandlerRegistry registry;
  return registry;
}

std::uint64_t ProxyHandlerRegistry::Add(Entry entry) {
  // Overwrites whatever id the caller set. Numbers are not reused after a Remove, so an old id
  // cannot match a later entry.
  entry.id = nextId_++;
  entries_.push_back(std::move(entry));
  return entries_.back().id;
}

void ProxyHandlerRegistry::Remove(std::uint64_t id) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }),
                 entries_.end());
}

bool ProxyRequestHandler::Keep(const UserState* changed) {
  // A missing keeper gives the same false as a store that failed, so a handler needs just one path
  // for refusing.
  if (keeper) return keeper->Keep(changed);
  engine::Log::Error("Proxy handler used without the proxy; the request cannot be kept and is refused");
  return false;
}

namespace {
// Stored paths are relative request paths of printable ASCII: a CR or LF would end the request line, and such an
// entry could never be sent.
bool IsRequestPath(const std::string& url) {
  if (url.empty()) return false;
  return std::all_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f;
  });
}

// A form is sent field by field: only texts, numbers, booleans and nulls have a field's text.
bool IsFlatForm(const Form& form) {
  // A text that failed to parse is not an object either, so it ends here; an empty object passes.
  if (!form.is_object()) return false;
  return std::all_of(form.begin(), form.end(), [](const Form& v) { return !v.is_structured(); });
}
}  // namespace

namespace {
std::string NewRequestId() {
  std::random_device source;
  std::string id;
  for (int i = 0; i < 4; ++i) {
    // Eight hex digits and the terminating null. The zero padding gives each id 32 digits.
    char word[9];
    std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(source()));
    id += word;
  }
  return id;
}

// The value of `name` in a path's query ("v1/x?a=1&name=value"), or empty.
std::string QueryValue(const std::string& url, const std::string& name) {
  const auto q = url.find('?');
  if (q == std::string::npos) return {};
  for (std::size_t at = q + 1; at < url.size();) {
    std::size_t end = url.find('&', at);
    if (end == std::string::npos) end = url.size();
    // The "=" is part of the comparison, so "name2=1" does not match "name". In
    // "v1/x?a=1&name=value" the search starts at 5, finds "a=1" ending at 8, and matches at 9.
    if (url.compare(at, name.size() + 1, name + "=") == 0)
      return url.substr(at + name.size() + 1, end - at - name.size() - 1);
    at = end + 1;
  }
  return {};
}
}  // namespace

std::string RequestIdOf(const ProxyLog& entry) {
  if (entry.requestType == RequestType::GET) return QueryValue(entry.url, kRequestIdField);
  const Form form = Form::parse(entry.formAsJson, nullptr, false);
  const auto it = form.is_object() ? form.find(kRequestIdField) : form.end();
  // A form that does not parse, or a field that is not a text, counts as no identity.
  return it != form.end() && it->is_string() ? it->get<std::string>() : std::string();
}

ProxyLog WithRequestId(ProxyLog entry) {
  if (!RequestIdOf(entry).empty()) return entry;
  const std::string id = NewRequestId();
  if (entry.requestType == RequestType::GET) {
    // "v1/x" gains "?request_id=..." and "v1/x?a=1" gains "&request_id=...". Hex digits need no
    // escaping in a query.
    entry.url += (entry.url.find('?') == std::string::npos ? "?" : "&") + std::string(kRequestIdField) + "=" + id;
    return entry;
  }
  Form form = Form::parse(entry.formAsJson, nullptr, false);
  // An empty form text is not valid JSON, so a POST without fields starts from an empty object.
  if (!form.is_object()) form = Form::object();
  form[kRequestIdField] = id;
  // With the replace handler, invalid UTF-8 becomes a replacement character; the default handler
  // would throw.
  entry.formAsJson = form.dump(-1, ' ', false, Form::error_handler_t::replace);
  return entry;
}

std::string ProxyLogListToJson(const std::vector<ProxyLog>& list) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const ProxyLog& log : list) {
    nlohmann::ordered_json row;
    row["requestType"] = static_cast<int>(log.requestType);
    row["url"] = log.url;
    // Stored as a text, not as nested JSON, so the form's spelling survives the round trip and
    // entries can be compared with ==.
    row["formAsJson"] = log.formAsJson;
    rows.push_back(std::move(row));
  }
  nlohmann::ordered_json root;
  root["list"] = std::move(rows);
  return root.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::vector<ProxyLog> ParseProxyLogList(const std::string& text, bool* intact) {
  bool whole = true;
  std::vector<ProxyLog> list;
  if (!text.empty()) {
    const auto root = nlohmann::json::parse(text, nullptr, false);
    const auto it = root.is_object() ? root.find("list") : root.end();
    if (root.is_discarded() || !root.is_object() || it == root.end() || !it->is_array()) {
      engine::Log::Warning("Request log: stored text is not {\"list\": [...]}; nothing of it can be uploaded");
      whole = false;
    } else {
      for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& row = (*it)[i];
        // Only logs and marks the result as not whole; the continue after each call is what drops
        // the row.
        const auto skip = [&](const char* why) {
          engine::Log::Warning("Request log: entry " + std::to_string(i) + " skipped (" + why + ")");
          whole = false;
        };
        if (!row.is_object()) {
          skip("not an object");
          continue;
        }
        const auto type = row.find("requestType");
        const auto url = row.find("url");
        const auto form = row.find("formAsJson");
        // The range is tested as long long before the value is narrowed to int, so 4294967297
        // cannot wrap round to 1 and pass as a POST.
        if (type == row.end() || !type->is_number_integer() ||
            (type->get<long long>() != 0 && type->get<long long>() != 1)) {
          skip("unknown request type");
          continue;
        }
        if (url == row.end() || !url->is_string() || !IsRequestPath(url->get<std::string>())) {
          skip("no usable path");
          continue;
        }
        ProxyLog log(static_cast<RequestType>(type->get<int>()), url->get<std::string>(), "");
        // A missing form stays empty, which suits a GET; a POST then fails the next check, as
        // empty text is no JSON object.
        if (form != row.end() && form->is_string()) log.formAsJson = form->get<std::string>();
        if (log.requestType == RequestType::POST && !IsFlatForm(Form::parse(log.formAsJson, nullptr, false))) {
          skip("form is not a JSON object of plain values");
          continue;
        }
        list.push_back(std::move(log));
      }
    }
  }
  if (intact) *intact = whole;
  return list;
}

}  // namespace YorlaAPI
