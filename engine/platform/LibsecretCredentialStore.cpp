/*
 * Keeps each credential as an item in the user's keyring through libsecret's blocking password
 * calls. Set and Get reach the same item because both pass Schema() and the credential's key as
 * the "key" attribute; the label plays no part in the lookup. Available is a separate probe over
 * the session bus that neither of them calls. Set reports a failure only in the log, and Get logs
 * it and returns nothing.
 */
#include "engine/platform/LibsecretCredentialStore.h"

#include <libsecret/secret.h>

#include "engine/log/Log.h"

namespace engine {
namespace {

const SecretSchema* Schema() {
  // Built on the first call and kept for the whole process, so the returned pointer stays valid.
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "com.yorla.Credential";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0].name = "key";
    s.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
    return s;  // attributes[1] stays zero: the end of the list
  }();
  return &schema;
}

// Takes over the error and frees it, so the caller must not touch it afterwards. A null error
// gives "unknown error".
std::string TakeMessage(GError* error) {
  std::string text = error && error->message ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

}  // namespace

bool LibsecretCredentialStore::Available(const EnvLookup& env) {
  auto address = env("DBUS_SESSION_BUS_ADDRESS");
  if (!address || address->empty()) return false;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    Log::Info("Keyring unavailable :: " + TakeMessage(error));
    return false;
  }
  // The bus connection is shared with libsecret; a desktop bus that goes away must not end the game.
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  // Ping also starts a secret service that the bus can activate on demand.
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    Log::Info("Keyring unavailable :: " + TakeMessage(error));
    return false;
  }
  g_variant_unref(reply);
  return true;
}

void LibsecretCredentialStore::Set(const std::string& key, const std::string& value) {
  GError* error = nullptr;
  const std::string label = "Yorla " + key;
  // The attribute name and value pairs end at the last nullptr. An item already stored under the
  // same key is updated.
  const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(),
                                                 nullptr, &error, "key", key.c_str(), nullptr);
  if (!ok) Log::Warning("Credential '" + key + "' could not be stored in the keyring (" + TakeMessage(error) + ")");
}

std::optional<std::string> LibsecretCredentialStore::Get(const std::string& key) {
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
  // A null secret without an error just means that no item matches, so the error is tested first
  // and only it is logged.
  if (error) {
    Log::Warning("Credential '" + key + "' could not be read from the keyring (" + TakeMessage(error) + ")");
    if (secret) secret_password_free(secret);
    return std::nullopt;
  }
  if (!secret) return std::nullopt;
  std::string value(secret);
  secret_password_free(secret);
  return value;
}

}  // namespace engine
