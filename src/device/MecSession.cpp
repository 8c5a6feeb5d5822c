// Session operations: start, stop, the card's presence and its event set-up.

#include "device/DeviceLibrary.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "device/virtualcard/VirtualCard.h"

#include <algorithm>

namespace {
DeviceLibrary& lib()
{
    return DeviceLibrary::instance();
}

MecCode runOk(const char* text)
{
    return codeOf(lib().run({.text = text}));
}
} // namespace

MecCode MEC_Startup(std::uint8_t, std::uint16_t, std::uint16_t)
{
    return lib().startup();
}

MecCode MEC_Shutdown()
{
    return lib().shutdown();
}

MecCode MEC_RegisterAppHandle(QObject* window, int flag)
{
    lib().setAppWindow(flag == 0 ? window : nullptr);
    return mec::Ok;
}

MecCode MEC_Echo()
{
    // The card is there when it answers at all; some answer a bare AT with
    // ERROR.
    const at::AtResult result = lib().run({.text = "AT"});
    return result.answered() ? mec::Ok : codeOf(result);
}

MecCode MEC_ClearEcho()
{
    // Echo off and numeric +CME ERROR codes. A card that refuses the
    // numbers stays usable: its plain ERRORs are read by the command.
    if (const MecCode code = runOk("ATE0"))
        return code;
    const at::AtResult cmee = lib().run({.text = "AT+CMEE=1"});
    lib().noteErrorReporting(cmee);
    return cmee.answered() ? mec::Ok : codeOf(cmee);
}

MecCode MEC_NetcardStart()
{
    // Registration reports with location and technology, and operator names
    // in long form; a card must take these.
    for (const char* command : {"AT+CREG=2", "AT+COPS=3,0"})
        if (const MecCode code = runOk(command))
            return code;
    // Reports a card may lack; without them the program polls instead.
    for (const char* optional : {"AT+CGREG=2", "AT+CMGF=0", "AT+CNMI=2,1,0,2,0"})
        runOk(optional);
    // The caller's number after each RING; without it a ring is told
    // without waiting for one.
    lib().calls().noteCallerIdReports(runOk("AT+CLIP=1") == mec::Ok);
    // Waiting calls, rings that say their kind (+CRING: VOICE), USSD.
    for (const char* optional : {"AT+CCWA=1", "AT+CRC=1", "AT+CUSD=1"})
        runOk(optional);
    return mec::Ok;
}

MecCode MEC_NetcardStop()
{
    runOk("AT+CGREG=0");
    return runOk("AT+CREG=0");
}

MecCode MEC_enableCheckCard()
{
    lib().setCheckCard(true);
    return mec::Ok;
}

MecCode MEC_disableCheckCard()
{
    lib().setCheckCard(false);
    return mec::Ok;
}

MecCode MEC_Poweroff(std::uint8_t)
{
    return runOk("AT+CFUN=0");
}

MecCode MEC_LimitExitTime(std::uint32_t milliseconds)
{
    lib().limitTimeLeft(std::chrono::milliseconds(milliseconds));
    return mec::Ok;
}

MecCode MEC_GetPcStoreState(MecPcStoreState* state)
{
    if (!state)
        return mec::BadArgument;
    *state = MecPcStoreState{};
    const pcstore::Database& database = lib().database();
    state->code = database.openFailure();
    const auto copy = [](auto& field, const std::string& text) {
        text.copy(field, std::min(text.size(), sizeof field - 1));
    };
    copy(state->path, database.path());
    copy(state->reason, database.refusal());
    return mec::Ok;
}

MecCode MEC_GetDataPort(MecDataPort* port)
{
    if (!port)
        return mec::BadArgument;
    *port = MecDataPort{};
    const auto copy = [](char (&field)[256], const std::string& text) {
        if (text.size() >= sizeof field)
            return false;
        text.copy(field, text.size());
        return true;
    };
    const std::string at = lib().portPath();
    if (at.empty() || !copy(port->atPort, at))
        return mec::NoCard;
    if (virtualcard::VirtualCard* card = lib().virtualCard()) {
        port->virtualCard = 1;
        if (!copy(port->modemPort, card->modemPath()) || !copy(port->controlPath, card->controlPath()))
            return mec::NoCard;
    }
    return mec::Ok;
}

MecCode MEC_setIsDialing(std::uint8_t dialing)
{
    lib().setDialing(dialing != 0);
    return mec::Ok;
}

MecCode MEC_SetCallBackMeStateChanged(MeStateChangedCallback callback, int)
{
    lib().meStateChanged = callback;
    return mec::Ok;
}

MecCode MEC_SetCallBackZdonNotify(ZdonNotifyCallback callback, int)
{
    lib().zdonNotify = callback;
    return mec::Ok;
}

MecCode MEC_SetCallBackZpasNotify(ZpasNotifyCallback callback, int)
{
    lib().zpasNotify = callback;
    return mec::Ok;
}

MecCode MEC_SetCallBackSmsArriveNew(SmsArriveNewCallback callback, int)
{
    lib().smsArriveNew = callback;
    return mec::Ok;
}

MecCode MEC_SetCallBackSmsArriveClass0(SmsArriveClass0Callback callback, int)
{
    lib().smsArriveClass0 = callback;
    return mec::Ok;
}

MecCode MEC_SetCallBackSmsSendReportArrive(SmsSendReportArriveCallback callback, int)
{
    lib().smsSendReportArrive = callback;
    return mec::Ok;
}

MecCode MEC_SetCallBackCallCallComing(CallCallComingCallback callback, int)
{
    lib().callCallComing = callback;
    return mec::Ok;
}
