#pragma once
// Unit StringUtils repeats StrToHex and HexToStr of BinUtils with the same rules.
#include "common/BinUtils.h"
