#pragma once

// The library's log: what the card said when it could not be understood,
// and the card's comings and goings. Lines go to Qt's logging under the
// category "datacard.device"; the card's words are cut to a readable length.

#include "device/at/AtTypes.h"

#include <QLoggingCategory>

#include <string_view>

Q_DECLARE_LOGGING_CATEGORY(deviceLog)

// The command, its outcome and the answer lines, as one log line.
void logUnreadableAnswer(const at::AtCommand& command, const at::AtResult& result);
void logDeviceEvent(std::string_view text);
