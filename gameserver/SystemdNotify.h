#pragma once
#include <string>
#include <string_view>

namespace gameserver {

/// Tells the service manager how the server stands ("READY=1", "STOPPING=1"), over the datagram socket named by
/// NOTIFY_SOCKET, as systemd's Type=notify expects. False, with `error` set, when the variable names a socket that
/// cannot be reached; false with `error` empty when the server runs under no such manager.
bool NotifyServiceManager(std::string_view state, std::string* error);

}  // namespace gameserver
