#pragma once
// The page dialogs moved to the shell, where every page finds them.
#include "testbench/shell/untPageDialogs.h"
