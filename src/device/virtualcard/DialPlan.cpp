#include "device/virtualcard/DialPlan.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace virtualcard {

namespace {

std::optional<int> milliseconds(const std::string& text)
{
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    const int ms = std::stoi(text);
    return ms <= DialPlan::MaxMs ? std::optional<int>(ms) : std::nullopt;
}

}  // namespace

std::optional<DialPlan> parseDialPlan(std::string_view text)
{
    std::istringstream in{std::string(text)};
    std::vector<std::string> words;
    std::string word;
    while (in >> word && words.size() < 3)
        words.push_back(word);
    if (words.empty() || words.size() > 2)
        return std::nullopt;
    static const std::pair<const char*, DialPlan::Action> actions[] = {
        {"answer", DialPlan::Action::Answer},     {"busy", DialPlan::Action::Busy},
        {"noanswer", DialPlan::Action::NoAnswer}, {"reject", DialPlan::Action::Reject},
        {"manual", DialPlan::Action::Manual},
    };
    DialPlan plan;
    bool known = false;
    for (const auto& [name, action] : actions) {
        if (words[0] == name) {
            plan.action = action;
            known = true;
        }
    }
    if (!known)
        return std::nullopt;
    // Answering and giving up need their time; busy and reject may have one.
    const bool needsTime = plan.action == DialPlan::Action::Answer || plan.action == DialPlan::Action::NoAnswer;
    const bool takesTime = plan.action != DialPlan::Action::Manual;
    if ((needsTime && words.size() != 2) || (!takesTime && words.size() != 1))
        return std::nullopt;
    plan.ms = 0;
    if (words.size() == 2) {
        const auto ms = milliseconds(words[1]);
        if (!ms)
            return std::nullopt;
        plan.ms = *ms;
    }
    return plan;
}

std::string dialPlanText(const DialPlan& plan)
{
    const std::string ms = " " + std::to_string(plan.ms);
    switch (plan.action) {
    case DialPlan::Action::Answer:
        return "answer" + ms;
    case DialPlan::Action::Busy:
        return "busy" + ms;
    case DialPlan::Action::NoAnswer:
        return "noanswer" + ms;
    case DialPlan::Action::Reject:
        return "reject" + ms;
    case DialPlan::Action::Manual:
        break;
    }
    return "manual";
}

}  // namespace virtualcard
