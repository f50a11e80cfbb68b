#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Creates `dir` and its parents when missing; a directory created here is owner-only (0700), since it
/// holds cookies and credentials. Returns false (and says why in `error`) when the directory cannot exist.
bool EnsurePrivateDirectory(const std::filesystem::path& dir, std::string* error = nullptr);

/// Moves a damaged file out of the way instead of deleting it: `file` becomes `file.corrupt-<unix time>`
/// (with "-1", "-2"... added when that name is taken, so nothing is ever overwritten), and each companion
/// `file<suffix>` that exists (for example "-wal") follows as `file.corrupt-<unix time><suffix>`.
/// The time comes from WallClock. Returns the new name of `file`, or an empty path when it could not move.
std::filesystem::path MoveCorruptFileAside(const std::filesystem::path& file,
                                           const std::vector<std::string>& companionSuffixes = {});

/// Replaces `file` with `content` atomically (temporary file, fsync, rename): a crash leaves the old
/// content or the new, never half. The file is owner-only (0600) from the moment it exists.
bool WriteOwnerOnlyFileAtomically(const std::filesystem::path& file, std::string_view content,
                                  std::string* error = nullptr);

}  // namespace engine
