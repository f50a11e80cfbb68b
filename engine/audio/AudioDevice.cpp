/*
 * Opens and closes the OpenAL device and runs the audio clock that silent playback is timed by.
 * The clock and the paused flag live apart from the device: they work before Open and survive
 * Close. Pause and Resume stamp the clock first and then pass the hold on to the device, if there
 * is one. While open, the device also follows the window's pause and resume events.
 */
#include "engine/audio/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/render/Window.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
struct DeviceState {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCDEVICEPAUSESOFT pause = nullptr;
  LPALCDEVICERESUMESOFT resume = nullptr;
  bool paused = false;
  double pausedAt = 0;
  double pausedTotal = 0;
} g;

// Prefers holding the whole device. Without the extension both pointers stay null, and each source
// is paused or resumed by itself.
void HoldDevice(bool hold) {
  if (!g.device) return;
  if (hold && g.pause)
    g.pause(g.device);
  else if (!hold && g.resume)
    g.resume(g.device);
  else
    AudioSource::PauseAllDeviceSources(hold);
}
}  // namespace

bool AudioDevice::Open() {
  if (g.device) return true;
  g.device = alcOpenDevice(nullptr);
  if (!g.device) {
    Log::Info("No audio device: running silent");
    return false;
  }
  g.context = alcCreateContext(g.device, nullptr);
  if (!g.context || !alcMakeContextCurrent(g.context)) {
    if (g.context) alcDestroyContext(g.context);
    alcCloseDevice(g.device);
    g.device = nullptr;
    g.context = nullptr;
    Log::Info("The audio device cannot be used: running silent");
    return false;
  }
  if (alcIsExtensionPresent(g.device, "ALC_SOFT_pause_device")) {
    g.pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(g.device, "alcDevicePauseSOFT"));
    g.resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(g.device, "alcDeviceResumeSOFT"));
  }
  const ALCchar* name = alcGetString(g.device, ALC_DEVICE_SPECIFIER);
  Log::Info(std::string("Audio device: ") + (name ? name : "default"));
  // Sound stops with the game while the window is in the background.
  WindowEvents::onPause().Add(&g, [] { AudioDevice::Pause(); });
  WindowEvents::onResume().Add(&g, [] { AudioDevice::Resume(); });
  // Pause() would return early when the game is already paused, so the new device is held directly
  // and pausedAt keeps its first value.
  if (g.paused)
    HoldDevice(true);
  else if (WindowEvents::paused())
    Pause();
  return true;
}

void AudioDevice::Close() {
  if (!g.device) return;
  WindowEvents::onPause().Remove(&g);
  WindowEvents::onResume().Remove(&g);
  // Sources and buffers go while the context still exists.
  AudioSource::ReleaseAllDeviceSources();
  AudioClip::ReleaseAllBuffers();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(g.context);
  alcCloseDevice(g.device);
  g.device = nullptr;
  g.context = nullptr;
  g.pause = nullptr;
  g.resume = nullptr;
}

bool AudioDevice::isOpen() { return g.device != nullptr; }

void AudioDevice::Pause() {
  if (g.paused) return;
  g.paused = true;
  g.pausedAt = Time::unscaledTime();
  HoldDevice(true);
}

void AudioDevice::Resume() {
  if (!g.paused) return;
  g.pausedTotal += Time::unscaledTime() - g.pausedAt;
  g.paused = false;
  HoldDevice(false);
}

bool AudioDevice::paused() { return g.paused; }

// Paused at 10 s and resumed at 14 s, the clock reads 10 throughout; pausedTotal is then 4, so it
// carries on from 10 without a jump and reads 16 at 20 s.
double AudioDevice::Clock() { return (g.paused ? g.pausedAt : Time::unscaledTime()) - g.pausedTotal; }

}  // namespace engine
