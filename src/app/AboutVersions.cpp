#include "app/AboutVersions.h"

bool mayReadCardVersions(CardState cardState, int callSituation, int connectionState)
{
    // Call situations 1, 6 and 15 have a call being dialled; connection
    // states 1, 2 and 4 are connecting, cancelling and hanging up.
    const bool callBusy = callSituation == 1 || callSituation == 6 || callSituation == 15;
    const bool dataBusy = connectionState == 1 || connectionState == 2 || connectionState == 4;
    return cardState != NotDetected && !callBusy && !dataBusy;
}

QString shownInternalVersion(const QString& internalVersion)
{
    if (internalVersion == QLatin1String("1"))
        return QStringLiteral("Old Version befor V1.0.1B11");
    return internalVersion;
}
