/*
 * Sends one state message as a single datagram to the Unix socket named in the environment,
 * opening and closing a socket for each call.
 */
#include "gameserver/SystemdNotify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace gameserver {

bool NotifyServiceManager(std::string_view state, std::string* error) {
  const char* name = std::getenv("NOTIFY_SOCKET");
  // Cleared before the first return, so an empty error with a false result means that no socket
  // was named.
  if (error) error->clear();
  if (!name || !*name) return false;
  const std::size_t length = std::strlen(name);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // A path, or "@name" for a socket of the abstract namespace.
  if ((name[0] != '/' && name[0] != '@') || length >= sizeof address.sun_path) {
    if (error) *error = "NOTIFY_SOCKET is not a socket path: \"" + std::string(name) + "\"";
    return false;
  }
  std::memcpy(address.sun_path, name, length);
  // A leading zero byte marks an abstract name; it replaces the "@", so the length stays the same.
  if (name[0] == '@') address.sun_path[0] = '\0';
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  // Only the name's own bytes are counted: in an abstract name trailing zeros would be significant
  // and would name a different socket.
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
  const bool sent = ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address),
                             size) == static_cast<ssize_t>(state.size());
  if (!sent && error) *error = "cannot reach " + std::string(name) + ": " + std::strerror(errno);
  ::close(fd);
  return sent;
}

}  // namespace gameserver
