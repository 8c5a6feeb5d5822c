#pragma once

#include "HeldAnswers.h"
#include "device/MecCodes.h"
#include "sms/SmsSettings.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// A card and library for the message settings: answers from its fields,
// every call noted in order ("GetSmsCenter", "SetSmsCenter +86...",
// "SetSmsSaveLocation 2", "SetSmsConfig"), every configuration kept. The
// card answers at once, or holds its answers until answerHeld() when
// `hold` is set, as a slow card would.
struct FakeSmsSettingsLibrary : SmsSettingsDevice, HeldAnswers {
    std::string centre = "+8613010112500";
    std::uint32_t location = 0;
    MecCode getCentreCode = mec::Ok;
    MecCode setCentreCode = mec::Ok;
    MecCode getLocationCode = mec::Ok;
    MecCode setLocationCode = mec::Ok;
    std::vector<std::string> calls;
    std::vector<MecSmsConfig> configs;

    void getCentre(CardDone<std::string> done) override
    {
        calls.emplace_back("GetSmsCenter");
        // The card's field holds at most mecsms::CenterSize bytes.
        answer(done, getCentreCode,
               getCentreCode == mec::Ok ? centre.substr(0, mecsms::CenterSize) : std::string());
    }
    void setCentre(const std::string& number, CardDone<> done) override
    {
        calls.push_back("SetSmsCenter " + number);
        if (setCentreCode == mec::Ok)
            centre = number;
        answer(done, setCentreCode);
    }
    void getLocation(CardDone<std::uint32_t> done) override
    {
        calls.emplace_back("GetSmsSaveLocation");
        answer(done, getLocationCode, getLocationCode == mec::Ok ? location : 0u);
    }
    void setLocation(std::uint8_t value, CardDone<> done) override
    {
        calls.push_back("SetSmsSaveLocation " + std::to_string(value));
        if (setLocationCode == mec::Ok)
            location = value;
        answer(done, setLocationCode);
    }
    void setConfig(MecSmsConfig config) override
    {
        calls.emplace_back("SetSmsConfig");
        configs.push_back(config);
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
