#pragma once
#include <string>
#include <vector>

namespace gameserver {

/// The operator's commands of yorla-server, beside serving: `backup` (an online copy of a SQLite store) and
/// `admin` (show, grant, ban, unban or delete one account, each with a line in the store's audit). `args` are the
/// arguments after the program name. Returns the exit status, or -1 when `args` names no command (serve then).
int RunServerCommand(const std::vector<std::string>& args);

/// The text of `yorla-server admin --help` and `backup --help`.
std::string ServerCommandsUsage();

}  // namespace gameserver
