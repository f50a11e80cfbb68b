#pragma once
// What the request proxy answers on the device: the handler interfaces, the declaration of the path a handler
// answers, the table of registered handlers, and one entry of the request log.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "game/server/AbstractNetworkManager.h"

namespace YorlaAPI {

/// A request form as the operations build it: members in the order they are sent.
using Form = nlohmann::ordered_json;

enum class RequestType : int { GET = 0, POST = 1 };

/// One entry of the request log: a request answered on the device, to be repeated to the server later.
struct ProxyLog {
  RequestType requestType = RequestType::GET;
  /// The relative request path, such as "v1/use-heart".
  std::string url;
  /// For a POST, the request's form as JSON text; for a GET, empty.
  std::string formAsJson;

  ProxyLog() = default;
  ProxyLog(RequestType _type, std::string _url, std::string _form)
      : requestType(_type), url(std::move(_url)), formAsJson(std::move(_form)) {}
  bool operator==(const ProxyLog&) const = default;
};

/// The form field (for a GET, the query parameter) that names one logged request for good. The game's server answers
/// a request whose identity it has answered before with that first answer and changes nothing, so an entry sent
/// again (the game died before it heard the answer) is applied once; any other server may ignore the field.
inline constexpr const char* kRequestIdField = "request_id";

/// `entry` with a new identity of its own (128 random bits, hex), unless it carries one: a POST's form gains the
/// field, a GET's path the query parameter.
ProxyLog WithRequestId(ProxyLog entry);
/// The identity `entry` carries, or empty.
std::string RequestIdOf(const ProxyLog& entry);

/// Keeps what a handler accepted: the state it changed (if any) together with the request's log entry, in one
/// transaction of the preference store. Handed to the handler by the proxy for one request.
class ProxyKeeper {
 public:
  virtual ~ProxyKeeper() = default;
  /// False when the store could not keep them (with one log line): then nothing was kept.
  virtual bool Keep(const UserState* changed) = 0;
};

/// Base of every local handler; a handler is made anew for each request.
class ProxyRequestHandler {
 public:
  virtual ~ProxyRequestHandler() = default;
  /// Set by the proxy before HandleRequest.
  ProxyKeeper* keeper = nullptr;

 protected:
  /// Keeps an accepted request (with `changed`, the new state, or null when the request changes nothing) before
  /// its success is answered. False when it could not be kept: the handler must then refuse and spend nothing.
  bool Keep(const UserState* changed);
};

/// A GET answered on the device. HandleRequest calls the callback itself (with the answer) before it returns; its
/// result says whether the request was accepted. An accepted request is kept through Keep (its state change and its
/// log entry for the upload, together) before the callback hears of its success.
template <class T>
class IProxyGetRequest : public virtual ProxyRequestHandler {
 public:
  virtual bool HandleRequest(Callback<T> callback) = 0;
};

/// A POST answered on the device; `form` is the request's form. Same contract as IProxyGetRequest.
template <class T>
class IProxyPostRequest : public virtual ProxyRequestHandler {
 public:
  virtual bool HandleRequest(const Form& form, Callback<T> callback) = 0;
};

/// Declares the path a GET handler answers.
struct ProxyGetRequestAttribute {
  std::string url;
};
/// Declares the path a POST handler answers.
struct ProxyPostRequestAttribute {
  std::string url;
};

/// Every handler class of the program with its declared path and method, filled at start by the registrations in
/// the handlers' own .cpp files. The proxy builds its tables from it (and finds duplicates then).
class ProxyHandlerRegistry {
 public:
  struct Entry {
    std::uint64_t id = 0;
    RequestType method = RequestType::GET;
    std::string url;
    std::string className;
    std::function<std::unique_ptr<ProxyRequestHandler>()> make;
  };

  static ProxyHandlerRegistry& Instance();

  /// Returns the entry's id, for Remove.
  std::uint64_t Add(Entry entry);
  void Remove(std::uint64_t id);
  /// In registration order.
  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
};

/// Registers handler class `Handler` for as long as it lives; a static one in the handler's .cpp lives for the
/// whole run: `static ProxyRequestRegistration<UseHeart> reg(ProxyPostRequestAttribute{"v1/use-heart"}, "UseHeart");`
template <class Handler>
class ProxyRequestRegistration {
 public:
  ProxyRequestRegistration(ProxyGetRequestAttribute attribute, std::string className)
      : id_(Register(RequestType::GET, std::move(attribute.url), std::move(className))) {}
  ProxyRequestRegistration(ProxyPostRequestAttribute attribute, std::string className)
      : id_(Register(RequestType::POST, std::move(attribute.url), std::move(className))) {}
  ~ProxyRequestRegistration() { ProxyHandlerRegistry::Instance().Remove(id_); }
  ProxyRequestRegistration(const ProxyRequestRegistration&) = delete;
  ProxyRequestRegistration& operator=(const ProxyRequestRegistration&) = delete;

 private:
  static std::uint64_t Register(RequestType method, std::string url, std::string className) {
    static_assert(std::is_base_of_v<ProxyRequestHandler, Handler> && std::is_default_constructible_v<Handler>,
                  "a proxy handler implements IProxyGetRequest or IProxyPostRequest and has a parameterless "
                  "constructor");
    return ProxyHandlerRegistry::Instance().Add(
        {0, method, std::move(url), std::move(className), [] { return std::make_unique<Handler>(); }});
  }
  std::uint64_t id_;
};

/// The stored request log: {"list": [{"requestType": 1, "url": "...", "formAsJson": "..."}, ...]}.
std::string ProxyLogListToJson(const std::vector<ProxyLog>& list);

/// Reads a stored request log. The empty text is the empty log. Entries that cannot be used (not an object, an
/// unknown request type, no path or one with a control character, space or non-ASCII byte, a POST form that is not a
/// JSON object of plain values) are skipped with a Warning; `intact` is set false when anything of the text was not
/// taken (the whole text unreadable included). Never throws.
std::vector<ProxyLog> ParseProxyLogList(const std::string& text, bool* intact = nullptr);

}  // namespace YorlaAPI
