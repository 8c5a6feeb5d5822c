// Identity and the general commands of V.250 and TS 27.007 chapters 4, 5
// and 8: echo, result format, profile, identification, error reporting,
// functionality level, character set, signal and battery.

#include "device/virtualcard/ServiceUtil.h"

namespace virtualcard {

namespace {

// The flag is set to true only when the value is 1, or only when it is 0 if inverted is given. Any
// other value that basicValue lets through stores false, so ATE2 turns echo off.
Final setFlag(Context& ctx, bool Settings::*flag, bool inverted = false)
{
    const auto v = basicValue(ctx, 1);
    if (!v)
        return Final::error();
    ctx.modem.settings().*flag = inverted ? *v == 0 : *v == 1;
    return Final::ok();
}

// Assigning a default-constructed Settings resets every setting at once: echo, verbose, quiet, the
// S registers, the +CMEE level and the character set. ATZ and AT&F therefore behave the same, and
// a parameter basicValue rejects leaves the settings untouched.
Final resetProfile(Context& ctx)
{
    if (!basicValue(ctx, 0))
        return Final::error();
    ctx.modem.settings() = Settings{};
    return Final::ok();
}

// Shared handler for commands that are accepted with any parameter and have no effect.
Final ok(Context&)
{
    return Final::ok();
}

// Identification answers are the same in the +CG and the V.250 +G form.
void identification(Dispatcher& d, const char* cg, const char* g, std::string Identity::*field)
{
    // The lambda captures the member pointer and reads the identity at call time, so one Handler
    // serves both names and always reflects the loaded card.
    const Handler answer = [field](Context& ctx) {
        ctx.info(ctx.modem.card().identity.*field);
        return Final::ok();
    };
    d.on(cg, Form::Exec, answer);
    d.on(g, Form::Exec, answer);
}

}  // namespace

void registerGeneral(Dispatcher& d)
{
    d.on("E", Form::Exec, [](Context& ctx) { return setFlag(ctx, &Settings::echo); });
    d.on("E", Form::Set, [](Context& ctx) { return setFlag(ctx, &Settings::echo); });
    d.on("V", Form::Exec, [](Context& ctx) { return setFlag(ctx, &Settings::verbose); });
    d.on("V", Form::Set, [](Context& ctx) { return setFlag(ctx, &Settings::verbose); });
    d.on("Q", Form::Exec, [](Context& ctx) { return setFlag(ctx, &Settings::quiet); });
    d.on("Q", Form::Set, [](Context& ctx) { return setFlag(ctx, &Settings::quiet); });
    d.on("Z", Form::Exec, resetProfile);
    d.on("Z", Form::Set, resetProfile);
    d.on("&F", Form::Exec, resetProfile);
    d.on("&F", Form::Set, resetProfile);

    // Settings of a serial line, of the speaker and of dialling: a USB card
    // accepts them and they change nothing.
    for (const char* name : {"X", "L", "M", "&C", "&D", "&K", "&S", "&W"}) {
        d.on(name, Form::Exec, ok);
        d.on(name, Form::Set, ok);
    }

    // The register number comes from the parsed command. An index outside sRegisters gives ERROR,
    // as does S3 when the card has the refusesS3 quirk. Values are zero-padded to three digits (13
    // becomes "013") unless the card prints them without zeros. The eight-byte buffer holds any
    // int the set handler can store.
    d.on("S", Form::Read, [](Context& ctx) {
        auto& regs = ctx.modem.settings().sRegisters;
        if (ctx.command.reg < 0 || ctx.command.reg >= static_cast<int>(regs.size()))
            return Final::error();
        if (ctx.command.reg == 3 && ctx.modem.card().quirks.refusesS3)
            return Final::error();
        char text[8];
        std::snprintf(text, sizeof text, ctx.modem.card().quirks.registersWithoutZeros ? "%d" : "%03d",
                      regs[static_cast<std::size_t>(ctx.command.reg)]);
        ctx.info(text);
        return Final::ok();
    });
    d.on("S", Form::Set, [](Context& ctx) {
        auto& regs = ctx.modem.settings().sRegisters;
        // Allowing at most three characters keeps std::stoi at 999 or below before the range
        // check.
        const std::string& p = ctx.command.params;
        if (ctx.command.reg < 0 || ctx.command.reg >= static_cast<int>(regs.size()) || p.empty()
            || p.size() > 3)
            return Final::error();
        const int value = std::stoi(p);
        // Every register is limited to 255, and S3 to S5 are limited to 127. For example, ATS4=200
        // gives ERROR while ATS7=200 is stored.
        if (value > 255 || (ctx.command.reg >= 3 && ctx.command.reg <= 5 && value > 127))
            return Final::error();
        regs[static_cast<std::size_t>(ctx.command.reg)] = value;
        return Final::ok();
    });

    // Only ATI0, which prints the full identity block with capabilities, and ATI3, which prints
    // the revision alone, are answered. Every other value gives ERROR.
    const Handler information = [](Context& ctx) {
        const auto v = basicValue(ctx, 9);
        if (!v)
            return Final::error();
        const Identity& id = ctx.modem.card().identity;
        switch (*v) {
        case 0:
            ctx.info("Manufacturer: " + id.manufacturer);
            ctx.info("Model: " + id.model);
            ctx.info("Revision: " + id.revision);
            ctx.info("IMEI: " + id.imei);
            ctx.info("+GCAP: +CGSM,+DS,+ES");
            return Final::ok();
        case 3:
            ctx.info(id.revision);
            return Final::ok();
        default:
            return Final::error();
        }
    };
    d.on("I", Form::Exec, information);
    d.on("I", Form::Set, information);

    identification(d, "+CGMI", "+GMI", &Identity::manufacturer);
    identification(d, "+CGMM", "+GMM", &Identity::model);
    identification(d, "+CGMR", "+GMR", &Identity::revision);
    // Some cards put the command's name before the IMEI, some quote it too.
    for (const char* name : {"+CGSN", "+GSN"}) {
        // The captured name makes the prefix match the command that was typed, so AT+GSN with the
        // Prefixed quirk answers "+GSN: " followed by the IMEI.
        d.on(name, Form::Exec, [name](Context& ctx) {
            const std::string& imei = ctx.modem.card().identity.imei;
            switch (ctx.modem.card().quirks.serialNumberForm) {
            case SerialNumberForm::Bare:
                ctx.info(imei);
                break;
            case SerialNumberForm::Prefixed:
                ctx.info(std::string(name) + ": " + imei);
                break;
            case SerialNumberForm::Quoted:
                ctx.info(std::string(name) + ": " + quoted(imei));
                break;
            }
            return Final::ok();
        });
    }
    d.on("+GCAP", Form::Exec, [](Context& ctx) {
        ctx.info("+GCAP: +CGSM,+DS,+ES");
        return Final::ok();
    });

    d.on("+CMEE", Form::Set, [](Context& ctx) {
        // A bare AT+CMEE= with no arguments counts as level 0. More than one argument, or a value
        // outside 0 to 2, gives ERROR. A card with the refusesNumericErrors quirk still accepts 0
        // but refuses 1 and 2.
        const auto& args = ctx.args();
        if (!args || args->size() > 1)
            return Final::error();
        const auto n = args->empty() ? std::optional<long>(0) : intArg(*args, 0, 0, 2);
        if (!n)
            return Final::error();
        if (*n != 0 && ctx.modem.card().quirks.refusesNumericErrors)
            return Final::error();
        ctx.modem.settings().cmee = static_cast<int>(*n);
        return Final::ok();
    });
    d.on("+CMEE", Form::Read, [](Context& ctx) {
        ctx.info("+CMEE: " + std::to_string(ctx.modem.settings().cmee));
        return Final::ok();
    });
    // The range listed here matches the bounds intArg enforces in the set handler.
    d.on("+CMEE", Form::Test, [](Context& ctx) {
        ctx.info("+CMEE: (0-2)");
        return Final::ok();
    });

    // +CFUN: 1 full functionality, 4 radio off, 0 minimum (radio off too;
    // the SIM stays readable). <rst> 1 restarts the card: the SIM asks for
    // its PIN again and the settings go back to their defaults.
    d.on("+CFUN", Form::Set, [](Context& ctx) {
        // A fun value from 0 to 4 parses, but 2 and 3 answer with a +CME error rather than plain
        // ERROR. A missing rst counts as 0.
        const auto& args = ctx.args();
        if (!args || args->empty() || args->size() > 2)
            return Final::error();
        const auto fun = intArg(*args, 0, 0, 4);
        const auto rst = hasArg(*args, 1) ? intArg(*args, 1, 0, 1) : std::optional<long>(0);
        if (!fun || !rst)
            return Final::error();
        if (*fun != 0 && *fun != 1 && *fun != 4)
            return Final::cmeError(cme::NotSupported);
        // In flight mode the card takes the command and keeps its radio off.
        const int wanted = *fun == 1 && ctx.modem.card().quirks.radioStaysOff ? ctx.modem.functionality()
                                                                              : static_cast<int>(*fun);
        // With radioStaysOff, a request for 1 passes the current level instead. A card at 4 then
        // answers OK to AT+CFUN=1 and still reads back 4. The restart flag is passed only when rst
        // is 1.
        ctx.modem.setFunctionality(wanted, *rst == 1);
        return Final::ok();
    });
    d.on("+CFUN", Form::Read, [](Context& ctx) {
        ctx.info("+CFUN: " + std::to_string(ctx.modem.functionality()));
        return Final::ok();
    });
    // The listed values match the levels the set handler accepts without an error.
    d.on("+CFUN", Form::Test, [](Context& ctx) {
        ctx.info("+CFUN: (0,1,4),(0,1)");
        return Final::ok();
    });

    d.on("+CSCS", Form::Set, [](Context& ctx) {
        const auto& args = ctx.args();
        // Exactly one non-empty argument is required. A name that charsetFromName does not
        // recognise gives a +CME error, not ERROR.
        if (!args || args->size() != 1 || !(*args)[0].present)
            return Final::error();
        const auto charset = charsetFromName((*args)[0].text);
        if (!charset)
            return Final::cmeError(cme::NotSupported);
        ctx.modem.settings().charset = *charset;
        return Final::ok();
    });
    d.on("+CSCS", Form::Read, [](Context& ctx) {
        // The name is quoted in the answer, as in +CSCS: "GSM".
        ctx.info(std::string("+CSCS: ") + quoted(charsetName(ctx.modem.settings().charset)));
        return Final::ok();
    });
    d.on("+CSCS", Form::Test, [](Context& ctx) {
        ctx.info("+CSCS: (\"GSM\",\"IRA\",\"UCS2\")");
        return Final::ok();
    });

    // Signal quality is only known while the radio is on and camped.
    d.on("+CSQ", Form::Exec, [](Context& ctx) {
        const Modem& m = ctx.modem;
        const Registration r = m.registration();
        // +CREG status 1 is registered at home and 5 is registered roaming. Any other status,
        // including the radio being off, reports 99,99 for unknown instead of the scenario's rssi
        // and ber.
        const bool camped = r.stat == 1 || r.stat == 5;
        const int rssi = camped ? m.card().network.rssi : 99;
        const int ber = camped ? m.card().network.ber : 99;
        ctx.info("+CSQ: " + std::to_string(rssi) + "," + std::to_string(ber));
        return Final::ok();
    });
    d.on("+CSQ", Form::Test, [](Context& ctx) {
        ctx.info("+CSQ: (0-31,99),(0-7,99)");
        return Final::ok();
    });

    d.on("+CBC", Form::Exec, [](Context& ctx) {
        // Status and level come straight from the scenario's battery entry without any range
        // check.
        const Battery& b = ctx.modem.card().battery;
        ctx.info("+CBC: " + std::to_string(b.status) + "," + std::to_string(b.level));
        return Final::ok();
    });
    d.on("+CBC", Form::Test, [](Context& ctx) {
        ctx.info("+CBC: (0-3),(0-100)");
        return Final::ok();
    });
}

}  // namespace virtualcard
