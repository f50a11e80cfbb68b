#pragma once
#include <string_view>

// Reading the characters' counters back from the preference store, which is outside input: a value of the wrong type
// or out of range is logged and read as 0, so a damaged store costs progress on that key only and never a crash.

/// A whole number of at least 0 stored under `key` ("characterAdCount"); 0 when missing or unusable.
int ReadStoredCount(std::string_view key);
/// A finite progress counter of at least 0 stored under `key` ("unlockCounter_3"); 0 when missing or unusable. A
/// whole number stored there is read as it is.
float ReadStoredProgress(std::string_view key);
