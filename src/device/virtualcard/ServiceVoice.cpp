// Voice calls (TS 27.007 chapters 6 and 7, V.250 D, A, H): the dial, answer
// and hang-up, the call list, the hold services, DTMF, the loudspeaker and
// the microphone, and the switches of the call indications (+CLIP, +CRC,
// +CCWA). What the calls do in time is VoiceLine's.

#include "device/virtualcard/ServiceUtil.h"
#include "device/virtualcard/VoiceLine.h"

#include <algorithm>

namespace virtualcard {

namespace {

// The called number a card takes (TS 24.008 allows 40 digits without an
// extension record).
constexpr std::size_t MaxDialDigits = 40;

// Emergency numbers every card knows, with or without a SIM.
constexpr const char* AlwaysEmergency[] = {"112", "911"};

struct DialString {
    std::string number;
    std::optional<Final> refusal;
};

bool isDialDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) || c == '*' || c == '#';
}

// ATD<number>; with the modifiers cards accept around it: T or P before the
// number (tone or pulse, meaningless here), I, i, G or g after it (caller
// ID restriction and closed user group for this call, not kept).
DialString parseVoiceDial(std::string text)
{
    DialString out;
    if (!text.ends_with(';') || text.size() < 2) {
        out.refusal = Final::error();   // a data dial, or nothing to dial
        return out;
    }
    text.pop_back();
    if (text.front() == 'T' || text.front() == 't' || text.front() == 'P' || text.front() == 'p')
        text.erase(0, 1);
    while (!text.empty() && std::string_view("IiGg").find(text.back()) != std::string_view::npos)
        text.pop_back();
    if (text.empty() || text == "+" || text.front() == '>') {
        // Nothing left to dial, or a dial from a phonebook: not offered.
        out.refusal = Final::error();
        return out;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(isDialDigit(text[i]) || (text[i] == '+' && i == 0))) {
            out.refusal = Final::cmeError(cme::InvalidDialChars);
            return out;
        }
    }
    if (text.size() - (text.front() == '+' ? 1 : 0) > MaxDialDigits) {
        out.refusal = Final::cmeError(cme::DialStringTooLong);
        return out;
    }
    out.number = std::move(text);
    return out;
}

// The SIM's emergency numbers (EF_ECC, readable without the PIN) and those
// every card knows.
bool isEmergency(const CardState& card, const std::string& number)
{
    for (const char* always : AlwaysEmergency) {
        if (number == always)
            return true;
    }
    if (!card.sim.present)
        return false;
    for (const std::string& ecc : card.sim.emergencyNumbers) {
        if (number == ecc)
            return true;
    }
    return false;
}

// Why the card cannot place the call now, if it cannot. An emergency call
// needs only the radio and a cell; any other call needs the SIM ready and
// the registration. A SIM that is missing or locked gives its own error, as
// every command that needs the SIM does; limited service (registration
// denied) gives "emergency calls only" (32), no service at all 30.
std::optional<Final> dialRefusal(const Modem& m, bool emergency)
{
    if (m.functionality() != 1 || m.card().network.service == Service::None)
        return Final::cmeError(cme::NoNetworkService);
    if (emergency)
        return std::nullopt;
    if (const auto error = m.needSimCme())
        return error;
    const int stat = m.registration().stat;
    if (stat == 1 || stat == 5)
        return std::nullopt;
    return Final::cmeError(stat == 3 ? cme::EmergencyOnly : cme::NoNetworkService);
}

Final dial(Context& ctx)
{
    const DialString parsed = parseVoiceDial(ctx.command.params);
    if (parsed.refusal)
        return *parsed.refusal;
    Modem& m = ctx.modem;
    const bool emergency = isEmergency(m.card(), parsed.number);
    if (const auto refusal = dialRefusal(m, emergency))
        return *refusal;
    if (!m.voice().dial(parsed.number, emergency))
        return Final::cmeError(cme::NotAllowed);
    if (!m.card().quirks.dialWaitsForOutcome)
        return Final::ok();
    ctx.hold([](Context& c) { return c.modem.voice().abandonDial(); });
    return Final::deferred();
}

Final answer(Context& ctx)
{
    VoiceLine& voice = ctx.modem.voice();
    if (voice.answer())
        return Final::ok();
    // A waiting call beside an active one is taken with +CHLD.
    return voice.calls().ringing() ? Final::cmeError(cme::NotAllowed) : Final::noCarrier();
}

Final hangUp(Context& ctx)
{
    if (!basicValue(ctx, 0))
        return Final::error();
    ctx.modem.voice().releaseAll();
    return Final::ok();
}

std::string callLine(const Call& call, bool emptyNumber)
{
    std::string line = "+CLCC: " + std::to_string(call.index) + "," + std::to_string(call.dir) + ","
        + std::to_string(static_cast<int>(call.stat)) + ",0," + (call.multiparty ? "1" : "0");
    if (!call.number.empty())
        line += "," + quoted(call.number) + "," + std::to_string(call.type);
    else if (emptyNumber)
        line += ",\"\",128";
    return line;
}

Final holdService(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->size() != 1 || (*args)[0].quoted)
        return Final::error();
    const std::string& text = (*args)[0].text;
    if (text.empty() || text.size() > 2
        || !std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return Final::error();
    const auto code = parseHoldCode(text);
    if (!code)
        return Final::cmeError(cme::NotSupported);
    return ctx.modem.voice().hold(*code) ? Final::ok() : Final::cmeError(cme::NotAllowed);
}

Final dtmf(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->empty() || args->size() > 2)
        return Final::error();
    const std::string& text = (*args)[0].text;
    // An optional duration follows the tone; the card plays its own.
    if (hasArg(*args, 1) && !intArg(*args, 1, 0, 255))
        return Final::error();
    if (text.size() != 1)
        return Final::error();
    const char tone = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (!(isDialDigit(tone) || (tone >= 'A' && tone <= 'D')))
        return Final::error();
    return ctx.modem.voice().tone(tone) ? Final::ok() : Final::cmeError(cme::NotAllowed);
}

// A switch of the indications: "=<0|1>", "?" and "=?"; all ERROR on a card
// that lacks it.
void indicationSwitch(Dispatcher& d, const std::string& name, int Settings::*n, const char* readTail,
                      bool Quirks::*missing)
{
    const auto on = [&](Form form, Handler handler) { d.on(name, form, unlessMissing(missing, std::move(handler))); };
    on(Form::Set, [n](Context& ctx) {
        const auto& args = ctx.args();
        if (!args || args->size() != 1)
            return Final::error();
        const auto value = intArg(*args, 0, 0, 1);
        if (!value)
            return Final::error();
        ctx.modem.settings().*n = static_cast<int>(*value);
        return Final::ok();
    });
    on(Form::Read, [name, n, readTail](Context& ctx) {
        ctx.info(name + ": " + std::to_string(ctx.modem.settings().*n) + readTail);
        return Final::ok();
    });
    on(Form::Test, [name](Context& ctx) {
        ctx.info(name + ": (0,1)");
        return Final::ok();
    });
}

// +CCWA=[<n>[,<mode>[,<class>]]]: <n> the indication, <mode> the network
// service for the classes: 0 off, 1 on, 2 asked. Without a class the card
// means voice, as many cards do; asked, it answers one line per class that
// has the service, or "0,<class>" when none has.
Final callWaiting(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->size() > 3)
        return Final::error();
    const auto n = hasArg(*args, 0) ? intArg(*args, 0, 0, 1) : std::optional<long>(ctx.modem.settings().ccwa);
    const auto mode = hasArg(*args, 1) ? intArg(*args, 1, 0, 2) : std::optional<long>(-1);
    const auto classes = hasArg(*args, 2) ? intArg(*args, 2, 1, AllServiceClasses) : std::optional<long>(1);
    if (!n || !mode || !classes)
        return Final::error();
    Modem& m = ctx.modem;
    if (*mode >= 0) {
        // The service lives in the network: asking or changing it needs it.
        if (const auto error = m.needSimCme())
            return *error;
        const int stat = m.registration().stat;
        if (m.functionality() != 1 || (stat != 1 && stat != 5))
            return Final::cmeError(cme::NoNetworkService);
    }
    m.settings().ccwa = static_cast<int>(*n);
    int& service = m.card().services.waitingClasses;
    const int asked = static_cast<int>(*classes);
    if (*mode == 2) {
        if ((service & asked) == 0)
            ctx.info("+CCWA: 0," + std::to_string(asked));
        for (int bit = 1; bit <= AllServiceClasses; bit <<= 1)
            if (service & asked & bit)
                ctx.info("+CCWA: 1," + std::to_string(bit));
    } else if (*mode == 1) {
        service |= asked;
    } else if (*mode == 0) {
        service &= ~asked;
    }
    return Final::ok();
}

}  // namespace

void registerVoice(Dispatcher& d)
{
    d.on("D", Form::Set, dial);
    d.on("A", Form::Exec, answer);
    d.on("H", Form::Exec, hangUp);
    d.on("H", Form::Set, hangUp);

    // Some cards lack +CHUP; clients then end calls with ATH.
    const Handler chup = unlessMissing(&Quirks::noChup, [](Context& ctx) {
        if (ctx.command.form == Form::Exec)
            ctx.modem.voice().releaseAll();
        return Final::ok();
    });
    d.on("+CHUP", Form::Exec, chup);
    d.on("+CHUP", Form::Test, chup);

    // Some cards do not list their calls; clients then go by the lines.
    d.on("+CLCC", Form::Exec, unlessMissing(&Quirks::noClcc, [](Context& ctx) {
        const bool emptyNumber = ctx.modem.card().quirks.clccEmptyNumber;
        for (const Call& call : ctx.modem.voice().calls().calls())
            ctx.info(callLine(call, emptyNumber));
        return Final::ok();
    }));
    d.on("+CLCC", Form::Test, unlessMissing(&Quirks::noClcc, [](Context&) { return Final::ok(); }));

    d.on("+CHLD", Form::Set, holdService);
    d.on("+CHLD", Form::Test, [](Context& ctx) {
        ctx.info("+CHLD: (0,1,1x,2,2x,3)");
        return Final::ok();
    });

    d.on("+VTS", Form::Set, dtmf);
    d.on("+VTS", Form::Test, [](Context& ctx) {
        ctx.info("+VTS: (0-9,#,*,A-D),(0-255)");
        return Final::ok();
    });

    d.on("+CLVL", Form::Set, [](Context& ctx) {
        const auto& args = ctx.args();
        VoiceSettings& voice = ctx.modem.card().voice;
        if (!args || args->size() != 1)
            return Final::error();
        const auto level = intArg(*args, 0, voice.levelMin, voice.levelMax);
        if (!level)
            return Final::error();
        voice.level = static_cast<int>(*level);
        return Final::ok();
    });
    d.on("+CLVL", Form::Read, [](Context& ctx) {
        ctx.info("+CLVL: " + std::to_string(ctx.modem.card().voice.level));
        return Final::ok();
    });
    // Some cards keep their range to themselves.
    d.on("+CLVL", Form::Test, unlessMissing(&Quirks::noClvlRange, [](Context& ctx) {
        const VoiceSettings& voice = ctx.modem.card().voice;
        ctx.info("+CLVL: (" + std::to_string(voice.levelMin) + "-" + std::to_string(voice.levelMax) + ")");
        return Final::ok();
    }));

    d.on("+CMUT", Form::Set, [](Context& ctx) {
        const auto& args = ctx.args();
        const auto mute = args && args->size() == 1 ? intArg(*args, 0, 0, 1) : std::nullopt;
        if (!mute)
            return Final::error();
        ctx.modem.setMuted(*mute == 1);
        return Final::ok();
    });
    d.on("+CMUT", Form::Read, [](Context& ctx) {
        ctx.info(std::string("+CMUT: ") + (ctx.modem.muted() ? "1" : "0"));
        return Final::ok();
    });
    d.on("+CMUT", Form::Test, [](Context& ctx) {
        ctx.info("+CMUT: (0,1)");
        return Final::ok();
    });

    // +CLIP? also says the network provides the service (<m> 1). A card
    // without +CLIP rings without the caller's number.
    indicationSwitch(d, "+CLIP", &Settings::clip, ",1", &Quirks::noClip);
    indicationSwitch(d, "+CRC", &Settings::crc, "", nullptr);
    d.on("+CCWA", Form::Set, callWaiting);
    d.on("+CCWA", Form::Read, [](Context& ctx) {
        ctx.info("+CCWA: " + std::to_string(ctx.modem.settings().ccwa));
        return Final::ok();
    });
    d.on("+CCWA", Form::Test, [](Context& ctx) {
        ctx.info("+CCWA: (0,1)");
        return Final::ok();
    });
}

}  // namespace virtualcard
