#pragma once

// The toolkit record the windows get, filled from a proactive command:
// every text cut to its field on a character boundary, at most 20 items.

#include "device/MecApi.h"
#include "device/stk/StkCommand.h"

MEC_STK_RECORD stkRecordOf(const stk::ProactiveCommand& command);
