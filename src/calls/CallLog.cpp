/*
 * Defines the call manager's logging category, named datacard.calls.
 */
#include "calls/CallLog.h"

Q_LOGGING_CATEGORY(callsLog, "datacard.calls")
