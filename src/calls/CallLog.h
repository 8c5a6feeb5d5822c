#pragma once

#include <QLoggingCategory>

// The call manager's log: call events it cannot place, and what the card
// said when its call list could not be understood.
Q_DECLARE_LOGGING_CATEGORY(callsLog)
