#include "business/TBL_base.h"

#include "business/DeviceCallbacks.h"
#include "device/MecApi.h"

namespace {
std::unique_ptr<TBL_base>& root()
{
    static std::unique_ptr<TBL_base> r;
    return r;
}
} // namespace

// Created in the order messages, files, engineering and destroyed in the
// same order; the other domain objects fit in around them as they are built.
TBL_base::TBL_base()
    : sms_(std::make_unique<TBL_sms>([this] { return appWindow(); })), file_(std::make_unique<TBL_File>()),
      engineering_(std::make_unique<TBL_NorvEng>())
{
}

TBL_base::~TBL_base()
{
    sms_.reset();
    file_.reset();
    engineering_.reset();
}

TBL_base* businessRoot()
{
    return root().get();
}

std::uint32_t StartupBusinessLayer(std::uint8_t a, std::uint16_t b, std::uint16_t c)
{
    const std::uint32_t started = MEC_Startup(a, b, c);
    if (root())
        return bl::AlreadyStarted;
    root() = std::make_unique<TBL_base>();
    if (!root())
        return bl::RootNotCreated;
    // The PC's messages are listed before any new one can be announced.
    root()->sms().LoadStorage(mecsms::Pc);
    MEC_SetCallBackSmsArriveNew(onSmsArriveNew, 0);
    MEC_SetCallBackSmsSendReportArrive(onSmsSendReportArrive, 0);
    MEC_SetCallBackCallCallComing(onCallCallComing, 0);
    MEC_SetCallBackZpasNotify(onZpasNotify, 0);
    MEC_SetCallBackSmsArriveClass0(onSmsArriveClass0, 0);
    return started;
}

std::uint16_t RegisterAppWindow(QObject* window, int flag)
{
    if (root())
        root()->setAppWindow(flag == 0 ? window : nullptr);
    return MEC_RegisterAppHandle(window, flag);
}

std::uint16_t ShutdownBusinessLayer()
{
    const std::uint16_t result = MEC_Shutdown();
    if (result == 0)
        root().reset();
    return result;
}
