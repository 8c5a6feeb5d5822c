#pragma once

// What the far end of a dialled call does: answers after a while, is busy,
// lets it ring until the network gives up, rejects it, or waits for the
// control socket to say. Read from the scenario and from "call plan"; pure.

#include <optional>
#include <string>
#include <string_view>

namespace virtualcard {

struct DialPlan {
    enum class Action { Answer, Busy, NoAnswer, Reject, Manual };
    // Longer than any network lets a call ring; keeps timers in range.
    static constexpr int MaxMs = 600000;

    Action action = Action::Answer;
    int ms = 3000;   // after the dial: when the far end answers, or when the network gives up

    bool operator==(const DialPlan&) const = default;
};

// "answer <ms>", "busy [<ms>]", "noanswer <ms>", "reject [<ms>]", "manual";
// nullopt for anything else.
std::optional<DialPlan> parseDialPlan(std::string_view text);
std::string dialPlanText(const DialPlan& plan);

}  // namespace virtualcard
