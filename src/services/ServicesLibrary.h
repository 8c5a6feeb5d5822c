#pragma once

// The device-control library's supplementary-service operations as the
// services page uses them, behind an interface so that the page's logic is
// tested with a table of the network; a test may give its own.
//
// Each operation answers once through its completion, on the window
// thread: the library's code, then its outputs (valid only with code 0).
// The network answers +CCFC and +CLCK late on a weak signal, so nobody
// waits for them.

#include "business/CardRequest.h"
#include "device/MecApi.h"

#include <QObject>

#include <cstdint>
#include <string>

class ServicesLibrary {
public:
    virtual ~ServicesLibrary() = default;
    virtual void getCallForwarding(std::uint32_t reason, CardDone<MEC_CALL_FORWARD_INFO> done) = 0;
    virtual void setCallForwarding(const MEC_CALL_FORWARD_CMD& command, CardDone<> done) = 0;
    // facility: the two letters ("AO", ...).
    virtual void getCallBarring(const std::string& facility, CardDone<std::uint32_t> done) = 0;
    virtual void setCallBarring(const MEC_CALL_BARRING_CMD& command, CardDone<> done) = 0;
    virtual void getCallerListMode(CardDone<std::uint32_t> done) = 0;
    // Without a completion the setting is sent whatever is dropped later.
    virtual void setCallerMode(std::uint32_t mode, CardDone<> done) = 0;
    virtual void getCallWaiting(CardDone<std::uint32_t> done) = 0;
    virtual void setCallWaiting(std::uint32_t on, CardDone<> done) = 0;
    // The answers still to come are dropped; an operation the card has
    // begun runs to its end, unheard.
    virtual void dropAnswers() = 0;
};

// The device-control library through the card client. Completions of a
// library object that is gone, or dropped, are not delivered.
class MecServicesLibrary final : public ServicesLibrary {
public:
    void getCallForwarding(std::uint32_t reason, CardDone<MEC_CALL_FORWARD_INFO> done) override;
    void setCallForwarding(const MEC_CALL_FORWARD_CMD& command, CardDone<> done) override;
    void getCallBarring(const std::string& facility, CardDone<std::uint32_t> done) override;
    void setCallBarring(const MEC_CALL_BARRING_CMD& command, CardDone<> done) override;
    void getCallerListMode(CardDone<std::uint32_t> done) override;
    void setCallerMode(std::uint32_t mode, CardDone<> done) override;
    void getCallWaiting(CardDone<std::uint32_t> done) override;
    void setCallWaiting(std::uint32_t on, CardDone<> done) override;
    void dropAnswers() override;

private:
    QObject context_;  // the completions' receiver: gone with the object
};
