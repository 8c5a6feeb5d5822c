// The control socket's "call" commands: the far ends of the card's voice
// calls (a call comes in, the far end answers, is busy, hangs up, the
// caller gives up) and the dial plan.

#include "device/virtualcard/ControlCommands.h"
#include "device/virtualcard/ControlWords.h"
#include "device/virtualcard/ServiceUtil.h"
#include "device/virtualcard/VoiceLine.h"

namespace virtualcard {

namespace {

constexpr const char* Usage =
    "ERROR usage: call in <number>|withheld | answer [<idx>] | busy | noanswer | reject | hangup <idx>|all | "
    "cancel | ring | plan [<number>] answer <ms>|busy|noanswer <ms>|reject|manual";

// A caller's number as the network gives it: digits, '+' first when
// international, as long as a dial may be.
constexpr std::size_t MaxDigits = 40;

bool isCallerNumber(const std::string& text)
{
    return isAddressText(text) && text.size() <= MaxDigits + 1;
}

// A number as the client dials it, the key of its own plan.
bool isDialledNumber(const std::string& text)
{
    return !text.empty() && text.size() <= MaxDigits + 1
        && text.find_first_not_of("0123456789*#+") == std::string::npos;
}

}  // namespace

std::string ControlCommands::voiceCall(const std::string& args)
{
    const auto w = control::words(args);
    const std::string what = w.empty() ? std::string() : control::lower(w[0]);
    VoiceLine& voice = modem_.voice();

    if (what == "plan" && w.size() >= 2) {
        // A number first names the plan for that number only.
        const bool forNumber = !w[1].empty() && (std::isdigit(static_cast<unsigned char>(w[1][0])) || w[1][0] == '+'
                                                 || w[1][0] == '*' || w[1][0] == '#');
        std::string planText;
        for (std::size_t i = forNumber ? 2 : 1; i < w.size(); ++i)
            planText += (planText.empty() ? "" : " ") + control::lower(w[i]);
        const auto plan = parseDialPlan(planText);
        if (!plan || (forNumber && !isDialledNumber(w[1])))
            return Usage;
        VoiceSettings& settings = modem_.card().voice;
        if (!forNumber) {
            settings.dialPlan = *plan;
            return "OK " + dialPlanText(*plan);
        }
        if (!settings.numberPlans.contains(w[1]) && settings.numberPlans.size() >= VoiceSettings::MaxNumberPlans)
            return "ERROR too many number plans";
        settings.numberPlans[w[1]] = *plan;
        return "OK " + w[1] + " " + dialPlanText(*plan);
    }

    // The rest needs the card plugged in: a pulled card has no calls.
    if (!host_.plugged())
        return w.empty() ? Usage : "ERROR not plugged in";

    if (what == "in" && w.size() == 2) {
        const bool withheld = control::lower(w[1]) == "withheld";
        if (!withheld && !isCallerNumber(w[1]))
            return "ERROR bad number " + w[1];
        std::string why;
        const auto index = voice.incoming(withheld ? std::string() : w[1], &why);
        return index ? "OK " + std::to_string(*index) : "ERROR " + why;
    }
    if (what == "answer" && w.size() <= 2) {
        std::optional<int> index;
        if (w.size() == 2) {
            index = control::number(w[1], 1, VoiceCalls::MaxCalls);
            if (!index)
                return "ERROR bad call index " + w[1];
        }
        return voice.farAnswer(index) ? "OK" : "ERROR no dialled call";
    }
    if ((what == "busy" || what == "noanswer" || what == "reject") && w.size() == 1) {
        const Final how = what == "busy" ? Final::busy() : what == "noanswer" ? Final::noAnswer() : Final::noCarrier();
        return voice.farFails(how) ? "OK" : "ERROR no dialled call";
    }
    if (what == "hangup" && w.size() == 2) {
        if (control::lower(w[1]) == "all")
            return voice.hangUpAll() ? "OK" : "ERROR no call";
        const auto index = control::number(w[1], 1, VoiceCalls::MaxCalls);
        if (!index)
            return "ERROR bad call index " + w[1];
        return voice.hangUp(*index) ? "OK" : "ERROR no call " + w[1];
    }
    if (what == "cancel" && w.size() == 1)
        return voice.cancel() ? "OK" : "ERROR no ringing call";
    if (what == "ring" && w.size() == 1)
        return voice.ringNow() ? "OK" : "ERROR no ringing call";
    return Usage;
}

}  // namespace virtualcard
