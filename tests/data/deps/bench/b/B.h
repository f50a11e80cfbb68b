#pragma once
#include "tests/t/T.h"
