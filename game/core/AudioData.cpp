/*
 * Registers AudioData with its clip, pitch and volume for reflection.
 */
#include "game/core/AudioData.h"

#include "engine/object/Reflect.h"

YORLA_TYPE(AudioData, engine::Asset, audioClip, pitch, volume);
