#include "services/ServicesLibrary.h"

namespace {

class DeviceServices : public ServicesLibrary {
public:
    MecCode GetCallForwardSet(std::uint32_t reason, MEC_CALL_FORWARD_INFO* info) override
    {
        return MEC_GetCallForwardSet(reason, info);
    }
    MecCode SetCallForwardCmd(const MEC_CALL_FORWARD_CMD& command, MEC_CALL_FORWARD_INFO* result) override
    {
        return MEC_SetCallForwardCmd(command, result);
    }
    MecCode GetCallBarringCmd(const char* facility, std::uint32_t* status) override
    {
        return MEC_GetCallBarringCmd(facility, status);
    }
    MecCode SetCallBarringCmd(const MEC_CALL_BARRING_CMD& command, std::uint32_t* status) override
    {
        return MEC_SetCallBarringCmd(command, status);
    }
    MecCode GetCallerListMode(std::uint32_t* mode) override { return MEC_GetCallerListMode(mode); }
    MecCode CallerModeSetCmd(std::uint32_t mode) override { return MEC_CallerModeSetCmd(mode); }
    MecCode GetCallWaiting(std::uint32_t* state) override { return MEC_GetCallWaiting(state); }
    MecCode SetCallWaiting(std::uint32_t on) override { return MEC_SetCallWaiting(on); }
};

}  // namespace

ServicesLibrary& deviceServices()
{
    static DeviceServices library;
    return library;
}
