#pragma once

// The device-control library's supplementary-service operations as the
// services page uses them; a test may give its own.

#include "device/MecApi.h"

class ServicesLibrary {
public:
    virtual ~ServicesLibrary() = default;
    virtual MecCode GetCallForwardSet(std::uint32_t reason, MEC_CALL_FORWARD_INFO* info) = 0;
    virtual MecCode SetCallForwardCmd(const MEC_CALL_FORWARD_CMD& command, MEC_CALL_FORWARD_INFO* result) = 0;
    virtual MecCode GetCallBarringCmd(const char* facility, std::uint32_t* status) = 0;
    virtual MecCode SetCallBarringCmd(const MEC_CALL_BARRING_CMD& command, std::uint32_t* status) = 0;
    virtual MecCode GetCallerListMode(std::uint32_t* mode) = 0;
    virtual MecCode CallerModeSetCmd(std::uint32_t mode) = 0;
    virtual MecCode GetCallWaiting(std::uint32_t* state) = 0;
    virtual MecCode SetCallWaiting(std::uint32_t on) = 0;
};

// The library itself.
ServicesLibrary& deviceServices();
