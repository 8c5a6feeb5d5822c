#pragma once

#include "HeldAnswers.h"
#include "business/TBL_Ussd.h"

#include <functional>
#include <string>
#include <vector>

// The USSD dialogue's library calls, answered with the codes a test sets
// and noted as they come. The answers come at once or, with `hold`, when
// the test gives them (answerHeld), as a slow card's would.
struct FakeUssdLibrary : HeldAnswers {
    MecCode sendCode = 0;
    MecCode cancelCode = 0;
    std::vector<std::string> sent;
    int cancels = 0;
    TBL_Ussd::Library library()
    {
        return {[this](const std::string& text, CardDone<> done) {
                    sent.push_back(text);
                    answer(done, sendCode);
                },
                [this](CardDone<> done) {
                    ++cancels;
                    answer(done, cancelCode);
                }};
    }
};
