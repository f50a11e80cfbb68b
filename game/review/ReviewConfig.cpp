/*
 * Registers the review assets; ReviewUtility lists no field, as useCases is set while running.
 */
#include "game/review/ReviewConfig.h"

#include "engine/object/Reflect.h"

YORLA_TYPE(ReviewConfig, engine::Asset, requestingCoolTimeByDay, storeAddress);
YORLA_TYPE(ReviewUtility, engine::Asset);
