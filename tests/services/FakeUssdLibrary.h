#pragma once

#include "business/TBL_Ussd.h"

#include <functional>
#include <string>
#include <vector>

// The USSD dialogue's library calls, answered with the codes a test sets
// and noted as they come. The answers come at once or, with `hold`, when
// the test gives them (answerHeld), as a slow card's would.
struct FakeUssdLibrary {
    MecCode sendCode = 0;
    MecCode cancelCode = 0;
    std::vector<std::string> sent;
    int cancels = 0;
    bool hold = false;
    std::vector<std::function<void()>> held;

    void answerHeld()
    {
        std::vector<std::function<void()>> now;
        now.swap(held);
        for (auto& answer : now)
            answer();
    }

    TBL_Ussd::Library library()
    {
        return {[this](const std::string& text, CardDone<> done) {
                    sent.push_back(text);
                    answer(std::move(done), sendCode);
                },
                [this](CardDone<> done) {
                    ++cancels;
                    answer(std::move(done), cancelCode);
                }};
    }

private:
    void answer(CardDone<> done, MecCode code)
    {
        if (!done)
            return;
        if (hold)
            held.push_back([done, code] { done(code); });
        else
            done(code);
    }
};
