#include "TBL_base.h"

#include "DeviceCallbacks.h"
#include "MecApi.h"

namespace {
std::unique_ptr<TBL_base>& root()
{
    static std::unique_ptr<TBL_base> r;
    return r;
}
} // namespace

// Created in the order files, engineering; the domain objects fit in around
// them as they are built.
TBL_base::TBL_base() : file_(std::make_unique<TBL_File>()), engineering_(std::make_unique<TBL_NorvEng>()) {}

TBL_base::~TBL_base()
{
    file_.reset();
    engineering_.reset();
}

TBL_base* BusinessRoot()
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
    MEC_SetCallBackSmsArriveNew(OnSmsArriveNew, 0);
    MEC_SetCallBackSmsSendReportArrive(OnSmsSendReportArrive, 0);
    MEC_SetCallBackCallCallComing(OnCallCallComing, 0);
    MEC_SetCallBackZpasNotify(OnZpasNotify, 0);
    MEC_SetCallBackSmsArriveClass0(OnSmsArriveClass0, 0);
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
