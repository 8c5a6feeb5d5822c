#pragma once

#include "config/AllConfig.h"
#include "device/MecApi.h"

#include <cstring>

// The message settings of the settings record as the library takes them:
// the same 37 bytes.
inline MecSmsConfig mecSmsConfig(const SmsConfigRecord& stored)
{
    static_assert(sizeof(MecSmsConfig) == sizeof(SmsConfigRecord));
    static_assert(offsetof(MecSmsConfig, validity) == offsetof(SmsConfigRecord, validity));
    static_assert(offsetof(MecSmsConfig, storage) == offsetof(SmsConfigRecord, storage));
    MecSmsConfig config;
    std::memcpy(&config, &stored, sizeof config);
    return config;
}
