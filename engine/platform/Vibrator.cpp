/*
 * A vibration request becomes one info log line, whatever its length.
 */
#include "engine/platform/Vibrator.h"

#include <string>

#include "engine/log/Log.h"

namespace engine {

void LogVibrator::Vibrate(int ms) { Log::Info("Vibrate :: " + std::to_string(ms) + "ms"); }

}  // namespace engine
