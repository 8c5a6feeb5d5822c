#pragma once

#include <QLoggingCategory>

// What the message store could not take from the library: datacard.sms.
Q_DECLARE_LOGGING_CATEGORY(smsLog)
// What the contact store could not take from the library: datacard.pb.
Q_DECLARE_LOGGING_CATEGORY(pbLog)
