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

#include <cstddef>
#include <string>
#include <string_view>

Q_DECLARE_LOGGING_CATEGORY(deviceLog)
Q_DECLARE_LOGGING_CATEGORY(atTraceLog)

// The command, its outcome and the answer lines, as one log line.
void logUnreadableAnswer(const at::AtCommand& command, const at::AtResult& result);
// A command the card refused or did not answer, with its outcome.
std::string commandFailureText(const at::AtCommand& command, const at::AtResult& result);
void logCommandFailure(const at::AtCommand& command, const at::AtResult& result);
void logDeviceEvent(std::string_view text);

// A report the card sent that the library could not use, `kind` saying
// which ("a SIM toolkit command could not be read"), `said` what the card
// sent, `why` (when given) what was wrong with it: reports of one kind that
// fail alike in a row are one run. A card that keeps sending them costs a
// few lines with the count, not one line each (RepeatedFailures);
// endReportFailures(kind) ends the run once such a report is used again.
void logReportFailure(const std::string& kind, std::string_view said, const std::string& why = {});
void endReportFailures(const std::string& kind);

// Whether the value of DATACARD_AT_TRACE asks for the trace: anything but
// unset, empty, "0", "false", "no" or "off".
bool atTraceWanted(const char* value);
// The trace for AtEngine::setTrace: lines to "datacard.at", "-> " to the
// card, "<- " from it: after a burst of kTraceBurst lines at most
// kTraceLinesPerSecond a second, and one line with the count left out. The
// variable is read at each MEC_Startup.
constexpr std::size_t kTraceLinesPerSecond = 500;
constexpr std::size_t kTraceBurst = 5000;
at::AtEngine::Trace atTraceFromEnvironment();
