#pragma once

// The library operations the card-state machine uses, behind an interface
// so that the machine is tested with a recorder of the calls; MecCardDevice
// passes them to the device-control library.

#include "business/CardRequest.h"
#include "calls/EmergencyList.h"
#include "dataconn/ModemParameters.h"
#include "device/MecApi.h"

#include <QObject>

#include <cstdint>
#include <string>

// MEC_GetNetworkPara's record: the network type text and the domain byte.
struct NetworkParameters {
    std::string type;
    std::uint8_t domain = 255;
};

// MEC_GetZdonPara's record: operator name and roaming text.
struct OperatorParameters {
    std::string name;
    std::string roaming;
};

class CardDevice {
public:
    virtual ~CardDevice() = default;

    // Each operation answers once through its completion, on the window
    // thread: the library's code, then its outputs. The machine asks and
    // goes on; it never waits for the card.
    virtual void echo(CardDone<> done) = 0;
    virtual void clearEcho(CardDone<> done) = 0;
    virtual void isNetSupportLock(CardDone<std::uint8_t> done) = 0;
    virtual void getOperationMode(CardDone<std::uint8_t> done) = 0;
    virtual void setOperationMode(std::uint8_t mode, CardDone<> done) = 0;
    virtual void getPinState(CardDone<std::uint8_t> done) = 0;
    virtual void setPin(const std::string& code, const std::string& newPin, CardDone<> done) = 0;
    virtual void netcardStart(CardDone<> done) = 0;
    virtual void netcardStop(CardDone<> done) = 0;
    virtual void getNetworkPara(CardDone<NetworkParameters> done) = 0;
    virtual void getZdonPara(CardDone<OperatorParameters> done) = 0;
    virtual void getCsq(CardDone<int> done) = 0;
    virtual void getCspower(CardDone<int> done) = 0;
    virtual void ifPinEnable(CardDone<std::uint8_t> done) = 0;
    virtual void testSimState(CardDone<> done) = 0;
    virtual void getNetLockStatus(CardDone<std::uint8_t> done) = 0;
    virtual void unlockNet(const std::string& code, CardDone<std::uint8_t> done) = 0;
    // The SIM's service provider name (EF_SPN through SIMOperate).
    virtual void readServiceProviderName(CardDone<std::string> done) = 0;
    virtual void poweroff(CardDone<> done) = 0;
    virtual void setCheckCard(bool enabled, CardDone<> done) = 0;
    // The field limits of every storage read again (the contact and
    // message limits).
    virtual void readFieldSizes(CardDone<> done) = 0;
    // The card's packet-data context from the default connection profile,
    // with its authentication where the profile keeps credentials.
    virtual void setModemPara(const ModemParameters& parameters, CardDone<> done) = 0;
    // The SIM's emergency numbers with 112 and 911; EF_ECC is readable
    // before the PIN, so the PIN and PUK dialogs know them.
    virtual void readEmergencyNumbers(CardDone<EmergencyList> done) = 0;
};

// The device-control library through the card client. Completions of a
// device that is gone are dropped.
class MecCardDevice final : public CardDevice {
public:
    void echo(CardDone<> done) override;
    void clearEcho(CardDone<> done) override;
    void isNetSupportLock(CardDone<std::uint8_t> done) override;
    void getOperationMode(CardDone<std::uint8_t> done) override;
    void setOperationMode(std::uint8_t mode, CardDone<> done) override;
    void getPinState(CardDone<std::uint8_t> done) override;
    void setPin(const std::string& code, const std::string& newPin, CardDone<> done) override;
    void netcardStart(CardDone<> done) override;
    void netcardStop(CardDone<> done) override;
    void getNetworkPara(CardDone<NetworkParameters> done) override;
    void getZdonPara(CardDone<OperatorParameters> done) override;
    void getCsq(CardDone<int> done) override;
    void getCspower(CardDone<int> done) override;
    void ifPinEnable(CardDone<std::uint8_t> done) override;
    void testSimState(CardDone<> done) override;
    void getNetLockStatus(CardDone<std::uint8_t> done) override;
    void unlockNet(const std::string& code, CardDone<std::uint8_t> done) override;
    void readServiceProviderName(CardDone<std::string> done) override;
    void poweroff(CardDone<> done) override;
    void setCheckCard(bool enabled, CardDone<> done) override;
    void readFieldSizes(CardDone<> done) override;
    void setModemPara(const ModemParameters& parameters, CardDone<> done) override;
    void readEmergencyNumbers(CardDone<EmergencyList> done) override;

private:
    QObject context_;  // the completions' receiver: gone with the device
};
