/*
 * Registers the ad gateway interface with reflection, listing no fields.
 */
#include "game/shop/RewardedAdGateway.h"

#include "engine/object/Reflect.h"

YORLA_TYPE(RewardedAdGateway, engine::Component);
