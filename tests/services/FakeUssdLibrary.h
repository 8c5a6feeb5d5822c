#pragma once

#include "business/TBL_Ussd.h"

#include <string>
#include <vector>

// The USSD dialogue's library calls, answered with the codes a test sets
// and noted as they come.
struct FakeUssdLibrary {
    MecCode sendCode = 0;
    MecCode cancelCode = 0;
    std::vector<std::string> sent;
    int cancels = 0;

    TBL_Ussd::Library library()
    {
        return {[this](const char* text, std::uint32_t length) {
                    sent.emplace_back(text, length);
                    return sendCode;
                },
                [this] {
                    ++cancels;
                    return cancelCode;
                }};
    }
};
