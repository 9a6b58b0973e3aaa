#pragma once
// Unit StringUtils (Part 2.4) repeats StrToHex and HexToStr of BinUtils with the same rules.
#include "common/BinUtils.h"
