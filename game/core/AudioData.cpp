#include "game/core/AudioData.h"

#include "engine/object/Reflect.h"
#include "engine/object/TypeRegistry.h"

YORLA_ASSET(AudioData);

void AudioData::Reflect(engine::Reflector& r) {
  Asset::Reflect(r);
  r("audioClip", audioClip);
  r("pitch", pitch);
  r("volume", volume);
}
