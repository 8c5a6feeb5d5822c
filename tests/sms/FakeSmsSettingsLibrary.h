#pragma once

#include "device/MecCodes.h"
#include "sms/SmsSettings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// A card and library for the message settings: answers from its fields,
// every call noted in order ("GetSmsCenter", "SetSmsCenter +86...",
// "SetSmsSaveLocation 2", "SetSmsConfig"), every configuration kept.
struct FakeSmsSettingsLibrary : SmsSettingsLibrary {
    std::string centre = "+8613010112500";
    std::uint32_t location = 0;
    MecCode getCentreCode = mec::Ok;
    MecCode setCentreCode = mec::Ok;
    MecCode getLocationCode = mec::Ok;
    MecCode setLocationCode = mec::Ok;
    std::vector<std::string> calls;
    std::vector<MecSmsConfig> configs;

    MecCode GetSmsCenter(char* number) override
    {
        calls.emplace_back("GetSmsCenter");
        if (getCentreCode != mec::Ok)
            return getCentreCode;
        std::memset(number, 0, mecsms::CenterSize);
        std::memcpy(number, centre.data(), std::min<std::size_t>(centre.size(), mecsms::CenterSize));
        return mec::Ok;
    }
    MecCode SetSmsCenter(const char* number) override
    {
        calls.push_back(std::string("SetSmsCenter ") + number);
        if (setCentreCode == mec::Ok)
            centre = number;
        return setCentreCode;
    }
    MecCode GetSmsSaveLocation(std::uint32_t* out) override
    {
        calls.emplace_back("GetSmsSaveLocation");
        if (getLocationCode == mec::Ok)
            *out = location;
        return getLocationCode;
    }
    MecCode SetSmsSaveLocation(std::uint8_t value) override
    {
        calls.push_back("SetSmsSaveLocation " + std::to_string(value));
        if (setLocationCode == mec::Ok)
            location = value;
        return setLocationCode;
    }
    MecCode SetSmsConfig(MecSmsConfig config) override
    {
        calls.emplace_back("SetSmsConfig");
        configs.push_back(config);
        return mec::Ok;
    }

    // The calls that reach the card.
    std::vector<std::string> cardCalls() const
    {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call != "SetSmsConfig")
                out.push_back(call);
        return out;
    }
};
