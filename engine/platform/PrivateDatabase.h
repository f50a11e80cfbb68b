#pragma once
// The SQLite files of the prefs folder (the preference store, the embedded game server's store) are judged the same
// way before SQLite opens them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Why `file` is no SQLite database to open (a short or foreign header, or an empty file beside a journal), or
/// nothing when it is one or is new and empty. SQLite, handed a file with a bad header, may discard the -wal beside
/// it: the header is judged first. A file that cannot be read is no verdict: `unreadable` says why then, and nothing
/// is returned.
std::optional<std::string> DatabaseHeaderProblem(const std::filesystem::path& file, std::string* unreadable);

/// `file` under its folder's resolved name. SQLite's NOFOLLOW refuses a link anywhere in the name; links in the
/// folders on the way (a home on a linked path) are the user's own arrangement, so only the file's own name is held
/// to "no link". `file` itself when its folder cannot be resolved.
std::filesystem::path InResolvedFolder(const std::filesystem::path& file);

/// The database and its journals ("-wal", "-shm") must be plain files of this user: a link or a planted file is
/// logged ("<what> file F is not used (...)") and moved aside as "F.untrusted-<unix time>", never followed; a missing
/// database is created owner-only (0600) before SQLite opens it, which gives its journals the same mode.
void SecurePrivateDatabase(const std::filesystem::path& file, std::string_view what);

}  // namespace engine
