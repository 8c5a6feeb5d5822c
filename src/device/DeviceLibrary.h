#pragma once

#include "device/at/AtEngine.h"
#include "device/BandDialect.h"
#include "device/CallReports.h"
#include "device/CardConfig.h"
#include "device/CardContacts.h"
#include "device/CardMessages.h"
#include "device/LogLimits.h"
#include "device/MecApi.h"
#include "device/MessageReports.h"
#include "device/NetworkReports.h"
#include "device/PcContacts.h"
#include "device/PcMessages.h"
#include "device/PortIdentity.h"
#include "device/StkSession.h"
#include "device/pcstore/CallEntryTable.h"

#include <QPointer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace virtualcard {
class VirtualCard;
}

// The state behind the MEC_ operations: the card's port and its engine, the
// in-process virtual card when configured, the registered callbacks and
// window, and the watcher that notices a card coming and going.
class DeviceLibrary {
public:
    static DeviceLibrary& instance();

    MecCode startup();
    MecCode shutdown();
    bool started() const { return started_; }

    // Runs one command. Fails at once (ChannelLost) when the library is
    // not started, and with Timeout once the exit's time is used up.
    at::AtResult run(const at::AtCommand& command);
    // The program is ending: the commands from now on share `budget`, each
    // cut to what is left. startup() lifts it.
    void limitTimeLeft(std::chrono::milliseconds budget);
    at::AtEngine& engine() { return engine_; }
    CardMessages& messages() { return messages_; }
    PcMessages& pcMessages() { return pcMessages_; }
    CardContacts& contacts() { return contacts_; }
    PcContacts& pcContacts() { return pcContacts_; }
    pcstore::CallEntryTable& callEntries() { return callEntries_; }
    CallReports& calls() { return calls_; }
    StkSession& stk() { return stk_; }
    // The band dialect of the card in the port, once asked.
    BandDialectMemory& bandDialect() { return bandDialect_; }
    pcstore::Database& database() { return database_; }

    // Whether the card's errors carry numbers: false once it refused
    // AT+CMEE=1 in this session. Its plain ERRORs are then read by the
    // command they answer (failureCode).
    bool numericErrors() const { return numericErrors_; }
    // Takes note of the card's answer to AT+CMEE=1.
    void noteErrorReporting(const at::AtResult& cmee);
    // The library's code for a failed command.
    MecCode failureCode(const at::AtCommand& command, const at::AtResult& result) const;
    // Whether the card turned out not to answer AT+CPMS? at all; the SIM's
    // readiness is then judged another way. Learned anew on each port.
    bool storageQueryRefused() const { return storageQueryRefused_; }
    void noteStorageQueryRefused();

    // Commands sent from the window thread since start (each one a moment
    // the windows stood still).
    std::uint64_t windowThreadCommands() const { return windowThreadCommands_.load(); }

    void setCheckCard(bool enabled);
    void setDialing(bool dialing) { dialing_ = dialing; }

    // Callbacks; set from any thread, called on the library's threads.
    std::atomic<MeStateChangedCallback> meStateChanged{nullptr};
    std::atomic<ZdonNotifyCallback> zdonNotify{nullptr};
    std::atomic<ZpasNotifyCallback> zpasNotify{nullptr};
    std::atomic<SmsArriveNewCallback> smsArriveNew{nullptr};
    std::atomic<SmsArriveClass0Callback> smsArriveClass0{nullptr};
    std::atomic<SmsSendReportArriveCallback> smsSendReportArrive{nullptr};
    std::atomic<CallCallComingCallback> callCallComing{nullptr};

    void setAppWindow(QObject* window);
    QObject* appWindow();

    // The card's port as the library opens it (the virtual card's link).
    std::string portPath() const;
    virtualcard::VirtualCard* virtualCard() { return virtualCard_.get(); }

private:
    DeviceLibrary();
    ~DeviceLibrary();

    bool connect();           // open the port and check that the card answers
    bool openAndProbe(const std::string& path, bool report);
    // Logs a failed command once, then counts it while it keeps failing alike.
    void noteResult(const at::AtCommand& command, const at::AtResult& result);
    void noteWindowThread(const at::AtCommand& command);
    // For a configured path: whether it still leads to the card first found there.
    bool sameCardAt(const std::string& path);
    void watch();             // the watcher thread
    void probeSilentCard();
    void cardGone();
    void notifyState(std::uint8_t type);
    void clearCallbacks();

    at::AtEngine engine_;
    NetworkReports reports_{*this};
    CardMessages messages_;
    MessageReports messageReports_{*this};
    CallReports calls_{*this};
    StkSession stk_{*this};
    CardContacts contacts_;
    BandDialectMemory bandDialect_;
    // What the library keeps on the PC.
    pcstore::Database database_;
    PcMessages pcMessages_{database_};
    PcContacts pcContacts_{database_};
    pcstore::CallEntryTable callEntries_{database_};
    CardConfig config_;
    std::optional<PortIdentity> cardIdentity_;  // of the configured path, once a card answered there
    std::unique_ptr<virtualcard::VirtualCard> virtualCard_;
    std::string portPath_;
    std::atomic<bool> started_{false};
    std::atomic<bool> present_{false};
    std::atomic<bool> checkCard_{true};
    std::atomic<bool> dialing_{false};
    std::atomic<bool> numericErrors_{true};
    // Whether the next look for the card logs what each port did: at start
    // and after the card went, not on every look of the watcher.
    std::atomic<bool> reportProbes_{true};
    bool silentReported_ = false;  // watcher thread only
    std::atomic<bool> storageQueryRefused_{false};
    std::atomic<std::uint64_t> windowThreadCommands_{0};

    std::optional<std::chrono::steady_clock::time_point> exitDeadline_;  // under lock_

    std::mutex failuresLock_;
    RepeatedFailures failures_;  // of commands, by command

    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread watcher_;
    QPointer<QObject> appWindow_;
};

// The library's code for a command's result.
MecCode codeOf(const at::AtResult& result);
// A failure that may mean the card does not know the command: a plain
// ERROR, or "operation not supported".
bool mayBeUnknownCommand(const at::AtResult& result);

// The network's USSD answers go to the registered window (MecUssd.cpp).
void installUssdReports(DeviceLibrary& library);
