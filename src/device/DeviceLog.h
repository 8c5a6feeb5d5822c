#pragma once

// The library's log, through Qt's logging categories:
//
// - "datacard.device": the port chosen and why, the card found or not,
//   gone, back, not answering, what the card refused, failed commands, and
//   what the card said when it could not be understood;
// - "datacard.at": the AT trace, every line both ways with the user's codes
//   masked, written only when DATACARD_AT_TRACE is set (atTraceWanted).
//
// The card's words are cut to a readable length.

#include "device/at/AtEngine.h"
#include "device/at/AtTypes.h"

#include <QLoggingCategory>

#include <string_view>

Q_DECLARE_LOGGING_CATEGORY(deviceLog)
Q_DECLARE_LOGGING_CATEGORY(atTraceLog)

// The command, its outcome and the answer lines, as one log line.
void logUnreadableAnswer(const at::AtCommand& command, const at::AtResult& result);
// A command the card refused or did not answer, with its outcome.
void logCommandFailure(const at::AtCommand& command, const at::AtResult& result);
void logDeviceEvent(std::string_view text);

// Whether the value of DATACARD_AT_TRACE asks for the trace: anything but
// unset, empty, "0", "false", "no" or "off".
bool atTraceWanted(const char* value);
// The trace for AtEngine::setTrace: lines to "datacard.at", "-> " to the
// card, "<- " from it. The variable is read at each MEC_Startup.
at::AtEngine::Trace atTraceFromEnvironment();
