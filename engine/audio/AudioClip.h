#pragma once
#include <string>
#include <string_view>

#include "engine/object/Serializer.h"

namespace engine {

/// A named sound of the generated audio ("click" → <sound dir>/click.wav). Only the length is read until a device
/// needs the samples: then the file is decoded (libsndfile) into an OpenAL buffer once. A clip whose file is missing
/// or unreadable still exists, with length 0, and plays as silence (one Warning line).
///
/// Clips live for the whole program run: an `AudioClip*` never dangles. Main thread only.
class AudioClip {
 public:
  /// The clip of that name (created on first use).
  static AudioClip* Get(std::string_view name);
  /// True when the sound's file is in the sound directory.
  static bool Exists(std::string_view name);
  /// Where the sounds are read from: ProgramFolder("sounds", "YORLA_SOUNDS") unless this call says
  /// otherwise. Clips handed out before read their files again from the new place.
  static void SetSoundDirectory(std::string dir);
  static std::string SoundDirectory();

  const std::string& name() const { return name_; }
  /// The file this clip reads, in the current sound directory.
  std::string file() const;
  /// Seconds of sound at pitch 1 (0 when the file cannot be read).
  float length() const;
  int channels() const;
  int sampleRate() const;
  bool readable() const;

  /// The OpenAL buffer with the samples, decoded on first call while a device is open; 0 without a device or a
  /// readable file. Owned by the clip until the device closes.
  unsigned buffer() const;
  /// Lets go of the OpenAL buffer (the device is closing).
  void ReleaseBuffer();
  /// Lets go of the buffers of every clip.
  static void ReleaseAllBuffers();

  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

 private:
  friend class ClipCatalog;
  explicit AudioClip(std::string name) : name_(std::move(name)) {}
  void ReadInfo() const;
  void Forget();

  std::string name_;
  mutable bool infoRead_ = false;
  mutable bool readable_ = false;
  mutable long long frames_ = 0;
  mutable int channels_ = 0;
  mutable int sampleRate_ = 0;
  mutable unsigned buffer_ = 0;
  mutable bool decodeFailed_ = false;
};

/// "clip:name" in scene data. A name whose file is not in the sound directory is a data error; when the directory
/// itself is missing (sounds not generated yet) the clip is taken with one Warning line and plays as silence.
template <>
struct Serializer<AudioClip*> {
  static void Read(const json& j, AudioClip*& v, LoadContext& ctx);
};

}  // namespace engine
