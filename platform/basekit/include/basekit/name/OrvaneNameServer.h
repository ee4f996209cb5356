#pragma once
// The name servers are declared in basekit/name/NameServer.h; this header is kept so that
// either name can be included.
#include "basekit/name/NameServer.h"
