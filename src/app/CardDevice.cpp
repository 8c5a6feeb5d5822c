#include "app/CardDevice.h"

#include "business/PbForwarders.h"

#include <cstring>

namespace {
// The text at the start of a record field, without reading past it.
std::string fieldText(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}
} // namespace

MecCode MecCardDevice::echo() { return MEC_Echo(); }
MecCode MecCardDevice::clearEcho() { return MEC_ClearEcho(); }
MecCode MecCardDevice::isNetSupportLock(std::uint8_t& supported) { return MEC_IsNetSupportLock(&supported); }
MecCode MecCardDevice::getOperationMode(std::uint8_t& mode) { return MEC_GetOperationMode(&mode); }
MecCode MecCardDevice::setOperationMode(std::uint8_t mode) { return MEC_SetOperationMode(mode); }
MecCode MecCardDevice::getPinState(std::uint8_t& state) { return MEC_GetPinState(&state); }

MecCode MecCardDevice::setPin(const std::string& code, const std::string& newPin)
{
    return MEC_SetPin(code.c_str(), newPin.empty() ? nullptr : newPin.c_str());
}

MecCode MecCardDevice::netcardStart() { return MEC_NetcardStart(); }
MecCode MecCardDevice::netcardStop() { return MEC_NetcardStop(); }

MecCode MecCardDevice::getNetworkPara(NetworkParameters& out)
{
    char record[MecNetworkRecordSize] = {};
    if (const MecCode code = MEC_GetNetworkPara(record))
        return code;
    out.type = fieldText(record, MecNetworkDomainOffset);
    out.domain = static_cast<std::uint8_t>(record[MecNetworkDomainOffset]);
    return 0;
}

MecCode MecCardDevice::getZdonPara(OperatorParameters& out)
{
    char record[MecOperatorRecordSize] = {};
    if (const MecCode code = MEC_GetZdonPara(record))
        return code;
    out.name = fieldText(record, MecOperatorRoamingOffset);
    out.roaming = fieldText(record + MecOperatorRoamingOffset, MecOperatorRecordSize - MecOperatorRoamingOffset);
    return 0;
}

MecCode MecCardDevice::getCsq(int& level) { return MEC_GetCsq(&level); }
MecCode MecCardDevice::getCspower(int& value) { return MEC_GetCspower(&value); }
MecCode MecCardDevice::ifPinEnable(std::uint8_t& enabled) { return MEC_IfPinEnable(&enabled); }
MecCode MecCardDevice::testSimState() { return MEC_TestSimState(); }
MecCode MecCardDevice::getNetLockStatus(std::uint8_t& status) { return MEC_GetNetLockStatus(&status); }

MecCode MecCardDevice::unlockNet(const std::string& code, std::uint8_t& status)
{
    return MEC_UnlockNet(code.c_str(), &status);
}

MecCode MecCardDevice::readServiceProviderName(std::string& name)
{
    // READ BINARY of EF_SPN (6F46) from offset 1, past the display
    // condition byte: the 16 bytes of the name.
    const std::int32_t request[5] = {176, 0x6F46, 0, 1, 16};
    std::uint8_t answer[SimOperateAnswerSize] = {};
    if (const MecCode code = SIMOperate(request, answer))
        return code;
    name = fieldText(reinterpret_cast<const char*>(answer) + SimOperateTextOffset,
                     SimOperateAnswerSize - SimOperateTextOffset);
    return 0;
}

MecCode MecCardDevice::poweroff() { return MEC_Poweroff(0); }

MecCode MecCardDevice::setCheckCard(bool enabled)
{
    return enabled ? MEC_enableCheckCard() : MEC_disableCheckCard();
}

MecCode MecCardDevice::readFieldSizes()
{
    return ::readFieldSizes();
}

MecCode MecCardDevice::setModemPara(const ModemParameters& parameters)
{
    const MecCode context = MEC_SetModemPara(parameters.pdpType.toLatin1().constData(),
                                             parameters.apn.toUtf8().constData(),
                                             parameters.pdpAddress.toLatin1().constData());
    if (context != 0 || !parameters.hasCredentials)
        return context;
    // A card without +CGAUTH (4) still dials: pppd offers the credentials
    // to the network itself.
    const MecCode auth = MEC_SetModemAuth(static_cast<std::uint8_t>(parameters.authProtocol),
                                          parameters.userName.toUtf8().constData(),
                                          parameters.password.toUtf8().constData());
    return auth == 4 ? 0 : auth;
}
