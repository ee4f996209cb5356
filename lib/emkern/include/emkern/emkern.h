#pragma once
// Umbrella header: every public header of emkern.

#include "emkern/EMOutputVariableHelper.h"
