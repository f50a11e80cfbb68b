/*
 * Finds sounds by name, reads their headers and decodes them into OpenAL buffers on demand. A
 * catalog holds one clip per name, so equal names share one object, and it keeps the directory
 * that file paths are built from. Header data and samples are cached separately: ReadInfo serves
 * length and format without a device, while buffer decodes only when one is open. Changing the
 * directory clears both caches but keeps the clip pointers valid. The scene reader turns
 * "clip:name" strings into catalog clips.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>
#include <sndfile.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/object/Folders.h"
#include "engine/object/Reflect.h"

namespace engine {

class ClipCatalog {
 public:
  static ClipCatalog& Instance() {
    // Never destroyed: clips are handed out as plain pointers for the whole run.
    static auto* c = new ClipCatalog();
    return *c;
  }
  AudioClip* Get(std::string_view name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second.get();
    // Built with new because make_unique cannot reach the private constructor; the map takes
    // ownership on the next line.
    auto* clip = new AudioClip(std::string(name));
    clips_.emplace(std::string(name), std::unique_ptr<AudioClip>(clip));
    return clip;
  }
  void SetDirectory(std::string dir) {
    dir_ = std::move(dir);
    haveDir_ = true;
    for (auto& [_, c] : clips_) c->Forget();
  }
  std::string Directory() const {
    if (haveDir_) return dir_;
    return ProgramFolder("sounds", "YORLA_SOUNDS");
  }
  void ReleaseAll() {
    for (auto& [_, c] : clips_) c->ReleaseBuffer();
  }

 private:
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> clips_;
  std::string dir_;
  bool haveDir_ = false;
};

void AudioClip::ReleaseAllBuffers() { ClipCatalog::Instance().ReleaseAll(); }

AudioClip* AudioClip::Get(std::string_view name) { return ClipCatalog::Instance().Get(name); }

bool AudioClip::Exists(std::string_view name) {
  std::error_code ec;
  // An empty name would otherwise look for ".wav". With the error code, a file system error counts
  // as a missing file instead of throwing.
  return !name.empty() && std::filesystem::is_regular_file(SoundDirectory() + "/" + std::string(name) + ".wav", ec);
}

void AudioClip::SetSoundDirectory(std::string dir) { ClipCatalog::Instance().SetDirectory(std::move(dir)); }
std::string AudioClip::SoundDirectory() { return ClipCatalog::Instance().Directory(); }

std::string AudioClip::file() const { return SoundDirectory() + "/" + name_ + ".wav"; }

void AudioClip::ReadInfo() const {
  if (infoRead_) return;
  // Set before the attempt, so a missing file is tried and warned about once, until Forget clears
  // the flag.
  infoRead_ = true;
  SF_INFO info{};
  SNDFILE* f = sf_open(file().c_str(), SFM_READ, &info);
  if (!f) {
    Log::Warning("Sound " + name_ + " cannot be read from " + file() + ": it plays as silence");
    return;
  }
  sf_close(f);
  if (info.samplerate <= 0 || info.channels <= 0) {
    Log::Warning("Sound " + name_ + " has no samples: it plays as silence");
    return;
  }
  readable_ = true;
  frames_ = info.frames;
  channels_ = info.channels;
  sampleRate_ = info.samplerate;
}

float AudioClip::length() const {
  ReadInfo();
  // The division needs floating point: 66150 frames at 44100 per second give 1.5, where integers
  // would give 1. The readable_ test also keeps a zero rate out of it.
  return readable_ ? static_cast<float>(static_cast<double>(frames_) / sampleRate_) : 0.f;
}
int AudioClip::channels() const {
  ReadInfo();
  return channels_;
}
int AudioClip::sampleRate() const {
  ReadInfo();
  return sampleRate_;
}
bool AudioClip::readable() const {
  ReadInfo();
  return readable_;
}

unsigned AudioClip::buffer() const {
  // Having no device is not recorded as a failure, so the clip can still decode once one opens. A
  // failed decode is recorded, which spares later plays from repeating it.
  if (buffer_ || decodeFailed_ || !AudioDevice::isOpen()) return buffer_;
  ReadInfo();
  if (!readable_) return 0;
  SF_INFO info{};
  SNDFILE* f = sf_open(file().c_str(), SFM_READ, &info);
  if (!f) {
    decodeFailed_ = true;
    return 0;
  }
  std::vector<short> samples(static_cast<size_t>(info.frames) * info.channels);
  sf_count_t got = sf_readf_short(f, samples.data(), info.frames);
  sf_close(f);
  // OpenAL's basic formats stop at stereo: keep the first two channels of anything wider.
  ALenum format = info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  // Samples are interleaved by frame. With 3 channels, two frames hold samples 0 to 5, and 0, 1, 3
  // and 4 are kept.
  if (info.channels > 2) {
    std::vector<short> stereo(static_cast<size_t>(got) * 2);
    for (sf_count_t i = 0; i < got; ++i) {
      stereo[2 * i] = samples[i * info.channels];
      stereo[2 * i + 1] = samples[i * info.channels + 1];
    }
    samples.swap(stereo);
  }
  int outChannels = info.channels == 1 ? 1 : 2;
  ALuint b = 0;
  // Clears any earlier error, so the check below reports only on these two calls.
  alGetError();
  alGenBuffers(1, &b);
  // Sized by the frames actually read, not those the header promises: 1000 stereo frames make 4000
  // bytes. OpenAL copies the data, so the vector may go afterwards.
  alBufferData(b, format, samples.data(), static_cast<ALsizei>(got * outChannels * sizeof(short)), info.samplerate);
  if (alGetError() != AL_NO_ERROR) {
    if (b) alDeleteBuffers(1, &b);
    Log::Warning("Sound " + name_ + " could not be handed to the audio device");
    decodeFailed_ = true;
    return 0;
  }
  buffer_ = b;
  return buffer_;
}

void AudioClip::ReleaseBuffer() {
  if (buffer_ && AudioDevice::isOpen()) {
    ALuint b = buffer_;
    alDeleteBuffers(1, &b);
  }
  // Forgotten even without an open device, and the failure mark goes too, so the next buffer call
  // under a device decodes afresh.
  buffer_ = 0;
  decodeFailed_ = false;
}

void AudioClip::Forget() {
  ReleaseBuffer();
  infoRead_ = readable_ = false;
  frames_ = channels_ = sampleRate_ = 0;
}

namespace {
/// Whether an engine was told that its clips play as silence (once per engine).
struct SilenceWarned {
  bool warned = false;
};
}  // namespace

void Serializer<AudioClip*>::Read(const json& j, AudioClip*& v, LoadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  // Here rfind from position 0 tests for the prefix. The size test rejects a bare "clip:";
  // "clip:click" passes and yields "click".
  if (!j.is_string() || j.get<std::string>().rfind("clip:", 0) != 0 || j.get<std::string>().size() <= 5)
    ctx.Fail("expected \"clip:name\"");
  std::string name = j.get<std::string>().substr(5);
  if (!AudioClip::Exists(name)) {
    std::error_code ec;
    if (std::filesystem::is_directory(AudioClip::SoundDirectory(), ec)) ctx.Fail("unknown sound \"" + name + "\"");
    if (bool& warned = Context::Here<SilenceWarned>().warned; !warned) {
      warned = true;
      Log::Warning("No sounds in " + AudioClip::SoundDirectory() + ": clips play as silence");
    }
  }
  v = AudioClip::Get(name);
  // The header is read as the scene loads, so the clip's first play (in a race, say) allocates nothing.
  if (AudioClip::Exists(name)) v->length();
}

}  // namespace engine
