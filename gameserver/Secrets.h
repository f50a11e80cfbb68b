#pragma once
// Hashing and random values for credentials: id tokens and session cookies are stored only as SHA-256 digests.
#include <string>
#include <string_view>

namespace gameserver {

/// The SHA-256 digest of `text` as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view text);

/// `bytes` bytes from the operating system's secure random source, as 2 * `bytes` lower-case hex digits.
/// Throws std::runtime_error if no randomness can be had (a session must never fall back to a guessable value).
std::string RandomHex(std::size_t bytes);

}  // namespace gameserver
