#pragma once
#include <yorla_version.h>

#include "engine/platform/CurlWebRequests.h"

/// How the game and its console talk HTTP: the engine's limits, and the program's name and version as the
/// User-Agent, so a server's logs tell which client asked.
inline engine::CurlWebOptions GameWebOptions() {
  engine::CurlWebOptions o;
  o.userAgent = "Yorla/" YORLA_VERSION;
  return o;
}
