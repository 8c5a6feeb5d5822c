#include "network/UnlockCode.h"

bool unlockOkEnabled(const QString& code)
{
    return code.size() >= unlock::CodeLength;
}

const char* unlockCodeFailure(const QString& code)
{
    // The keys of the unlock texts begin with a blank; the lookup ignores it.
    if (code.isEmpty())
        return " Main_LockNotEnter_STR";
    if (code.size() < unlock::CodeLength)
        return " Main_LockLessEnter_STR";
    return nullptr;
}
