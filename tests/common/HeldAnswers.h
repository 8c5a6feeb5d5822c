#pragma once

// A fake library's answers as a card gives them: at once, or, with `hold`
// set, kept until the test gives them (answerHeld), in the order asked, as
// a slow card's would come.

#include "business/CardRequest.h"

#include <functional>
#include <vector>

struct HeldAnswers {
    bool hold = false;
    std::vector<std::function<void()>> held;

    template <class... T>
    void answer(const CardDone<T...>& done, MecCode code, T... outputs)
    {
        if (!done)
            return;
        if (hold)
            held.push_back([done, code, outputs...] { done(code, outputs...); });
        else
            done(code, outputs...);
    }
    // Every answer held so far; those their completions ask for are held in
    // turn while `hold` is set. False when there was none.
    bool answerHeld()
    {
        std::vector<std::function<void()>> now;
        now.swap(held);
        for (auto& give : now)
            give();
        return !now.empty();
    }
};
