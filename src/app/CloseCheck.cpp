/*
 * Turns the busy flags into a single refusal key, checking call, data, USSD and multi-delete in
 * that order. Standby is refused when the setting says so or when that same check finds anything
 * busy.
 */
#include "app/CloseCheck.h"

const char* closeRefusalKey(const BusySources& busy)
{
    if (busy.callActive)
        return "Main_CallIsBusy_STR";
    if (busy.dataNotIdle)
        return "Main_DataIsBusy_STR";
    if (busy.ussdBusy)
        return "Main_UssdIsBusy_STR";
    if (busy.multiDeleteBusy)
        return "Main_MENU_MULTIDEL_STR";
    return nullptr;
}

bool refusesStandby(const BusySources& busy, bool noStandbySetting)
{
    return noStandbySetting || closeRefusalKey(busy) != nullptr;
}
