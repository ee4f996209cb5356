#pragma once
// The volume mesher: setup, steps, status.

#include "olwen/OlwenMesher.h"
#include "olwen/OlwenSetup.h"
#include "olwen/OlwenStatus.h"
