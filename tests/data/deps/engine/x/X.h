#pragma once
#include "engine/y/Y.h"
