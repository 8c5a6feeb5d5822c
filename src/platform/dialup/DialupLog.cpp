/*
 * Hands the dial-up service's lines to Qt logging under datacard.dialup, passing each as a %s
 * argument so its text is never read as a format.
 */
#include "platform/dialup/DialupLog.h"

#include <QLoggingCategory>
#include <QString>

Q_LOGGING_CATEGORY(dialupLog, "datacard.dialup")

namespace dialup {

void dialupLogInfo(const std::string& line)
{
    qCInfo(dialupLog, "%s", line.c_str());
}

void dialupLogWarning(const std::string& line)
{
    qCWarning(dialupLog, "%s", line.c_str());
}

}  // namespace dialup
