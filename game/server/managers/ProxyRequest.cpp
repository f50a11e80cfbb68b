/*
 * Holds the list of registered local handlers and converts the request log to and from its stored
 * JSON text. PlayerPrefsProxy builds its tables from the registry's entries, so a handler added
 * after a proxy is constructed does not reach that proxy. ProxyLogListToJson and ParseProxyLogList
 * must agree on the keys and on the numeric request type.
 */
#include "game/server/managers/ProxyRequest.h"

#include <algorithm>

#include "engine/log/Log.h"

namespace YorlaAPI {

ProxyHandlerRegistry& ProxyHandlerRegistry::Instance() {
  // Built on first use, so registering from a static initialiser works whatever order the source
  // files are initialised in.
  static ProxyHandlerRegistry registry;
  return registry;
}

std::uint64_t ProxyHandlerRegistry::Add(Entry entry) {
  entry.id = nextId_++;
  entries_.push_back(std::move(entry));
  return entries_.back().id;
}

// An unknown id removes nothing; the remaining entries keep their order.
void ProxyHandlerRegistry::Remove(std::uint64_t id) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; }),
                 entries_.end());
}

std::string ProxyLogListToJson(const std::vector<ProxyLog>& list) {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const ProxyLog& log : list) {
    nlohmann::ordered_json row;
    row["requestType"] = static_cast<int>(log.requestType);
    row["url"] = log.url;
    // The form is stored as a string holding JSON, not as a nested object, so its quotes are
    // escaped in the output.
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
  // Empty text is an intact, empty log.
  if (!text.empty()) {
    const auto root = nlohmann::json::parse(text, nullptr, false);
    const auto it = root.is_object() ? root.find("list") : root.end();
    if (root.is_discarded() || !root.is_object() || it == root.end() || !it->is_array()) {
      engine::Log::Warning("Request log: stored text is not {\"list\": [...]}; nothing of it can be uploaded");
      whole = false;
    } else {
      for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& row = (*it)[i];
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
        if (type == row.end() || !type->is_number_integer() ||
            (type->get<long long>() != 0 && type->get<long long>() != 1)) {
          skip("unknown request type");
          continue;
        }
        if (url == row.end() || !url->is_string() || url->get<std::string>().empty()) {
          skip("no path");
          continue;
        }
        ProxyLog log(static_cast<RequestType>(type->get<int>()), url->get<std::string>(), "");
        // A missing form leaves an empty string, which is accepted for a GET but fails the object
        // check that follows for a POST.
        if (form != row.end() && form->is_string()) log.formAsJson = form->get<std::string>();
        if (log.requestType == RequestType::POST && !Form::parse(log.formAsJson, nullptr, false).is_object()) {
          skip("form is not a JSON object");
          continue;
        }
        list.push_back(std::move(log));
      }
    }
  }
  // One bad row among three gives two entries and `false`.
  if (intact) *intact = whole;
  return list;
}

}  // namespace YorlaAPI
