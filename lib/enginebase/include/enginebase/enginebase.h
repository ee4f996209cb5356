#pragma once
// Umbrella header: every public header of enginebase.

#include "enginebase/EngineSolveSetupHelper.h"
