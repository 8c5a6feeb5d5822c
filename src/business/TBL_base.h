#pragma once

#include "business/TBLSet.h"
#include "business/TBL_Cr.h"
#include "business/TBL_Ussd.h"
#include "business/TBL_Stk.h"
#include "business/TBL_pb.h"
#include "business/TBL_sms.h"

#include <QPointer>

#include <cstdint>
#include <memory>

class QObject;

// Business objects without behaviour of their own beyond their life.
class TBL_File {};
class TBL_NorvEng {};

// The business-layer root: owns the business objects, starts and stops the
// device-control library and remembers the window that device events are
// posted to (the main window).
class TBL_base {
public:
    TBL_base();
    ~TBL_base();

    QObject* appWindow() const { return appWindow_; }
    void setAppWindow(QObject* window) { appWindow_ = window; }

    TBLSet& settings() { return *settings_; }
    TBL_sms& sms() { return *sms_; }
    TBL_pb& pb() { return *pb_; }
    TBL_Cr& cr() { return *cr_; }
    TBL_Ussd& ussd() { return *ussd_; }
    TBL_Stk& stk() { return *stk_; }

private:
    QPointer<QObject> appWindow_;
    // The receiver of what the root asks the card: gone with the root.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<TBLSet> settings_;
    std::unique_ptr<TBL_sms> sms_;
    std::unique_ptr<TBL_pb> pb_;
    std::unique_ptr<TBL_Cr> cr_;
    std::unique_ptr<TBL_Ussd> ussd_;
    std::unique_ptr<TBL_File> file_;
    std::unique_ptr<TBL_Stk> stk_;
    std::unique_ptr<TBL_NorvEng> engineering_;
};

// The name a number has in the phonebook: the PC's contact first, then the
// card's, then the SIM's; empty when none has it.
std::string contactNameOf(const TBL_pb& pb, const std::string& number);

// The codes of the business layer's own start-up.
namespace bl {
constexpr std::uint16_t RootNotCreated = 4001;
constexpr std::uint16_t AlreadyStarted = 4002;
} // namespace bl

// The process-wide root; null before start-up and after shutdown.
TBL_base* businessRoot();

// Starts the library and makes the root; the main window passes 0, 400, 0.
// Returns the library's start code, or 4002 when the root already exists.
std::uint32_t StartupBusinessLayer(std::uint8_t a, std::uint16_t b, std::uint16_t c);
// flag 0: device events go to `window` from now on; any other: forget it.
std::uint16_t RegisterAppWindow(QObject* window, int flag);
// Stops the library; the root goes only when the library reports success.
std::uint16_t ShutdownBusinessLayer();
