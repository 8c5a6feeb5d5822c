#include "CardStatusFakes.h"

MecCode ScriptedDevice::call(const std::string& name, const std::string& argument)
{
    calls.push_back(argument.empty() ? name : name + "(" + argument + ")");
    const auto it = codes.find(name);
    return it == codes.end() ? 0 : it->second;
}

MecCode ScriptedDevice::isNetSupportLock(std::uint8_t& supported)
{
    supported = netLockSupported;
    return call("isNetSupportLock");
}

MecCode ScriptedDevice::getOperationMode(std::uint8_t& m)
{
    m = mode;
    return call("getOperationMode");
}

MecCode ScriptedDevice::getPinState(std::uint8_t& state)
{
    state = pinState;
    return call("getPinState");
}

MecCode ScriptedDevice::setPin(const std::string& code, const std::string& newPin)
{
    return call("setPin", newPin.empty() ? code : code + "," + newPin);
}

MecCode ScriptedDevice::getNetworkPara(NetworkParameters& out)
{
    out = network;
    return call("getNetworkPara");
}

MecCode ScriptedDevice::getZdonPara(OperatorParameters& out)
{
    out = op;
    return call("getZdonPara");
}

MecCode ScriptedDevice::getCsq(int& level)
{
    level = csq;
    return call("getCsq");
}

MecCode ScriptedDevice::getCspower(int& value)
{
    value = power;
    return call("getCspower");
}

MecCode ScriptedDevice::ifPinEnable(std::uint8_t& enabled)
{
    enabled = pinEnabled;
    return call("ifPinEnable");
}

MecCode ScriptedDevice::getNetLockStatus(std::uint8_t& status)
{
    status = lockStatus;
    return call("getNetLockStatus");
}

MecCode ScriptedDevice::unlockNet(const std::string& code, std::uint8_t& status)
{
    status = unlockStatus;
    return call("unlockNet", code);
}

MecCode ScriptedDevice::readServiceProviderName(std::string& name)
{
    name = spn;
    return call("readServiceProviderName");
}
