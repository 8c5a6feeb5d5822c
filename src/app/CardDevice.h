#pragma once

// The library operations the card-state machine uses, behind an interface
// so that the machine is tested with a recorder of the calls; MecCardDevice
// passes them to the device-control library.

#include "dataconn/ModemParameters.h"
#include "device/MecApi.h"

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

    virtual MecCode echo() = 0;
    virtual MecCode clearEcho() = 0;
    virtual MecCode isNetSupportLock(std::uint8_t& supported) = 0;
    virtual MecCode getOperationMode(std::uint8_t& mode) = 0;
    virtual MecCode setOperationMode(std::uint8_t mode) = 0;
    virtual MecCode getPinState(std::uint8_t& state) = 0;
    virtual MecCode setPin(const std::string& code, const std::string& newPin) = 0;
    virtual MecCode netcardStart() = 0;
    virtual MecCode netcardStop() = 0;
    virtual MecCode getNetworkPara(NetworkParameters& out) = 0;
    virtual MecCode getZdonPara(OperatorParameters& out) = 0;
    virtual MecCode getCsq(int& level) = 0;
    virtual MecCode getCspower(int& value) = 0;
    virtual MecCode ifPinEnable(std::uint8_t& enabled) = 0;
    virtual MecCode testSimState() = 0;
    virtual MecCode getNetLockStatus(std::uint8_t& status) = 0;
    virtual MecCode unlockNet(const std::string& code, std::uint8_t& status) = 0;
    // The SIM's service provider name (EF_SPN through SIMOperate).
    virtual MecCode readServiceProviderName(std::string& name) = 0;
    virtual MecCode poweroff() = 0;
    virtual MecCode setCheckCard(bool enabled) = 0;
    // The field limits of every storage read again (the contact and
    // message limits).
    virtual MecCode readFieldSizes() = 0;
    // The card's packet-data context from the default connection profile,
    // with its authentication where the profile keeps credentials.
    virtual MecCode setModemPara(const ModemParameters& parameters) = 0;
};

class MecCardDevice final : public CardDevice {
public:
    MecCode echo() override;
    MecCode clearEcho() override;
    MecCode isNetSupportLock(std::uint8_t& supported) override;
    MecCode getOperationMode(std::uint8_t& mode) override;
    MecCode setOperationMode(std::uint8_t mode) override;
    MecCode getPinState(std::uint8_t& state) override;
    MecCode setPin(const std::string& code, const std::string& newPin) override;
    MecCode netcardStart() override;
    MecCode netcardStop() override;
    MecCode getNetworkPara(NetworkParameters& out) override;
    MecCode getZdonPara(OperatorParameters& out) override;
    MecCode getCsq(int& level) override;
    MecCode getCspower(int& value) override;
    MecCode ifPinEnable(std::uint8_t& enabled) override;
    MecCode testSimState() override;
    MecCode getNetLockStatus(std::uint8_t& status) override;
    MecCode unlockNet(const std::string& code, std::uint8_t& status) override;
    MecCode readServiceProviderName(std::string& name) override;
    MecCode poweroff() override;
    MecCode setCheckCard(bool enabled) override;
    MecCode readFieldSizes() override;
    MecCode setModemPara(const ModemParameters& parameters) override;
};
