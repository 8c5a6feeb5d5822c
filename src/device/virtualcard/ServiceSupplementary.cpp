// Supplementary services as the network keeps them (TS 27.007 7.4, 7.7,
// 7.11, 7.12): +CCFC forwarding, +CLCK and +CPWD on the barring facilities,
// +CLIR. Call waiting (+CCWA) is beside the calls in ServiceVoice.cpp. Every
// request but +CLIR=<n> goes to the network: it needs the SIM and the
// registration.

#include "device/virtualcard/ServiceUtil.h"

namespace virtualcard {

namespace {

// Barring groups: "AB" every facility, "AG" the outgoing ones, "AC" the
// incoming ones. They can only be lifted.
std::vector<std::string_view> barringMembers(const std::string& facility)
{
    // Each group expands to the facilities it covers. An empty result means the name is no barring
    // facility, and the +CLCK and +CPWD wrappers below then pass the command on to the SIM's
    // handler.
    if (facility == "AB")
        return {StoredBarringFacilities.begin(), StoredBarringFacilities.end()};
    if (facility == "AG")
        return {"AO", "OI", "OX"};
    if (facility == "AC")
        return {"AI", "IR"};
    if (isStoredBarringFacility(facility))
        return {facility};
    return {};
}

// SIM errors from needSimCme come first. After that the radio must be at functionality 1 and the
// registration stat must be 1 or 5 (home or roaming, TS 27.007 +CREG). Anything else gives
// NoNetworkService, and nullopt lets the request go on.
std::optional<Final> needNetwork(Modem& m)
{
    if (const auto error = m.needSimCme())
        return error;
    const int stat = m.registration().stat;
    if (m.functionality() != 1 || (stat != 1 && stat != 5))
        return Final::cmeError(cme::NoNetworkService);
    return std::nullopt;
}

// The reasons a +CCFC reason stands for: itself, or 4 all and 5 all
// conditional.
std::vector<int> forwardingReasons(int reason)
{
    // Each returned reason is crossed with every asked class bit. So reason 4 with the default
    // class 7 touches 4 x 3 = 12 map entries in modes 3 and 4.
    if (reason == 4)
        return {0, 1, 2, 3};
    if (reason == 5)
        return {1, 2, 3};
    return {reason};
}

// The quirk decides the class field. With Omitted, an active line reads "+CCFC:
// 1,,<number>,<type>" because the class text stays empty. Only reason 2 (no reply) carries the
// time, after three commas that leave subaddr and satype empty.
std::string forwardingLine(const Quirks& quirks, int classBit, const Forwarding* where, int reason)
{
    std::string classText;
    switch (quirks.forwardingClass) {
    case Quirks::ForwardingClass::Given:
        classText = std::to_string(classBit);
        break;
    case Quirks::ForwardingClass::All:
        classText = std::to_string(AllServiceClasses);
        break;
    case Quirks::ForwardingClass::Omitted:
        break;
    }
    if (!where)
        return quirks.forwardingClass == Quirks::ForwardingClass::Omitted ? "+CCFC: 0" : "+CCFC: 0," + classText;
    std::string line = "+CCFC: 1," + classText + "," + quoted(where->number) + "," + std::to_string(where->type);
    if (reason == 2)
        line += ",,," + std::to_string(where->time);
    return line;
}

// +CCFC=<reason>,<mode>[,<number>[,<type>[,<class>[,<subaddr>[,<satype>[,<time>]]]]]]
// Modes: 0 disable, 1 enable (both keep the number here), 2 query, 3
// registration, 4 erasure. Without a class: voice, data and fax (7).
Final callForwarding(Context& ctx)
{
    const auto& args = ctx.args();
    // Two to eight arguments: <reason> and <mode>, then up to six optional fields.
    if (!args || args->size() < 2 || args->size() > 8)
        return Final::error();
    const auto reason = intArg(*args, 0, 0, 5);
    const auto mode = intArg(*args, 1, 0, 4);
    // A class outside 1..AllServiceClasses, or a time outside 5-30, turns the whole command into
    // ERROR rather than falling back to the default.
    const auto classes = hasArg(*args, 4) ? intArg(*args, 4, 1, AllServiceClasses) : std::optional<long>(7);
    const auto time = hasArg(*args, 7) ? intArg(*args, 7, 5, 30) : std::optional<long>(20);
    if (!reason || !mode || !classes || !time)
        return Final::error();
    Modem& m = ctx.modem;
    // Syntax is checked before the network, so a malformed command answers ERROR even with no SIM.
    if (const auto error = needNetwork(m))
        return *error;
    SupplementaryServices& services = m.card().services;
    const int asked = static_cast<int>(*classes);
    if (*mode == 2) {
        // The network answers for a single reason only.
        if (*reason > 3)
            return Final::cmeError(cme::NotAllowed);
        // One line per asked bit that has an entry for this reason. Example: asked 5 with only
        // class 1 registered prints "+CCFC: 1,1,..."; with nothing registered, a single status-0
        // line carries the whole asked value, 5.
        bool any = false;
        for (int bit = 1; bit <= AllServiceClasses; bit <<= 1) {
            const auto it = services.forwarding.find({static_cast<int>(*reason), bit});
            if ((asked & bit) && it != services.forwarding.end()) {
                ctx.info(forwardingLine(m.card().quirks, bit, &it->second, static_cast<int>(*reason)));
                any = true;
            }
        }
        if (!any)
            ctx.info(forwardingLine(m.card().quirks, asked, nullptr, 0));
        return Final::ok();
    }
    if (*mode == 3) {
        const std::string number = hasArg(*args, 2) ? (*args)[2].text : std::string();
        // A number longer than MaxNumber gives DialStringTooLong; any other rejected number gives
        // InvalidDialChars.
        if (!isForwardingNumberText(number))
            return Final::cmeError(number.size() > SupplementaryServices::MaxNumber ? cme::DialStringTooLong
                                                                                    : cme::InvalidDialChars);
        Forwarding where;
        where.number = number;
        where.type = hasArg(*args, 3) ? static_cast<int>(intArg(*args, 3, 128, 255).value_or(129))
                                      : (number.front() == '+' ? 145 : 129);
        where.time = static_cast<int>(*time);
        // Registration overwrites whatever was kept for each (reason, class bit) pair.
        for (const int r : forwardingReasons(static_cast<int>(*reason)))
            for (int bit = 1; bit <= AllServiceClasses; bit <<= 1)
                if (asked & bit)
                    services.forwarding[{r, bit}] = where;
        return Final::ok();
    }
    if (*mode == 4) {
        // Erasing pairs that were never registered still answers OK.
        for (const int r : forwardingReasons(static_cast<int>(*reason)))
            for (int bit = 1; bit <= AllServiceClasses; bit <<= 1)
                if (asked & bit)
                    services.forwarding.erase({r, bit});
        return Final::ok();
    }
    // Enabling or disabling a registered forwarding: only a registered
    // one can be switched, and this network keeps no disabled ones.
    return Final::cmeError(cme::NotAllowed);
}

// +CLCK=<fac>,<mode>[,<passwd>[,<class>]] on a barring facility.
Final barring(Context& ctx, const std::vector<Arg>& args, const std::string& facility)
{
    // The +CLCK wrapper has already kept the argument count between 2 and 4.
    const auto mode = intArg(args, 1, 0, 2);
    const auto classes = hasArg(args, 3) ? intArg(args, 3, 1, AllServiceClasses) : std::optional<long>(7);
    if (!mode || !classes)
        return Final::error();
    Modem& m = ctx.modem;
    if (const auto error = needNetwork(m))
        return *error;
    SupplementaryServices& services = m.card().services;
    const int asked = static_cast<int>(*classes);
    const auto members = barringMembers(facility);
    if (*mode == 2) {
        // The members' class masks are ORed, so a group counts a class as barred if any member
        // bars it. Example: "AG" with OI barring 1 and OX barring 4, asked 7, prints lines for 1
        // and 4. operator[] adds a zero entry for any member not yet in the map.
        int barred = 0;
        for (const std::string_view member : members)
            barred |= services.barring[std::string(member)];
        barred &= asked;
        if (barred == 0)
            ctx.info("+CLCK: 0," + std::to_string(asked));
        for (int bit = 1; bit <= AllServiceClasses; bit <<= 1)
            if (barred & bit)
                ctx.info("+CLCK: 1," + std::to_string(bit));
        return Final::ok();
    }
    // Enabling a group is refused before the password is looked at. A single facility has exactly
    // one member, so it passes.
    if (members.size() > 1 && *mode == 1)
        return Final::cmeError(cme::NotAllowed);
    // Only setting and lifting need the password; a query (mode 2) returned above without it.
    if (!hasArg(args, 2) || args[2].text != services.barringPassword)
        return Final::cmeError(cme::IncorrectPassword);
    for (const std::string_view member : members) {
        int& barred = services.barring[std::string(member)];
        // Example: barred 5, mode 0 with asked 1 leaves 4.
        barred = *mode == 1 ? (barred | asked) : (barred & ~asked);
    }
    return Final::ok();
}

// +CLIR?: <n> as set, <m> as the network provisions it.
Final clirRead(Context& ctx)
{
    // Reading needs the network, while setting <n> further down does not.
    Modem& m = ctx.modem;
    if (const auto error = needNetwork(m))
        return *error;
    const SupplementaryServices& services = m.card().services;
    ctx.info("+CLIR: " + std::to_string(services.clir) + "," + std::to_string(services.clirProvisioning));
    return Final::ok();
}

}  // namespace

// The SIM's +CLCK and +CPWD handlers must already be registered, because they are looked up here
// and copied into the new handlers. If none is found, those facilities answer NotSupported.
void registerSupplementary(Dispatcher& d)
{
    d.on("+CCFC", Form::Set, callForwarding);
    d.on("+CCFC", Form::Test, [](Context& ctx) {
        ctx.info("+CCFC: (0-5)");
        return Final::ok();
    });

    // The SIM's facilities stay with the SIM's handler.
    const Handler* simLock = d.find("+CLCK", Form::Set);
    const Handler simFacilities = simLock ? *simLock : Handler([](Context&) { return Final::cmeError(cme::NotSupported); });
    d.on("+CLCK", Form::Set, [simFacilities](Context& ctx) {
        const auto& args = ctx.args();
        // The facility is upper-cased, so "ab" works as "AB".
        const std::string facility = args && !args->empty() ? upperText((*args)[0].text) : std::string();
        // Unknown facilities and bad argument counts both go to the SIM's handler, which gives its
        // own answer.
        if (barringMembers(facility).empty() || args->size() < 2 || args->size() > 4)
            return simFacilities(ctx);
        return barring(ctx, *args, facility);
    });
    d.on("+CLCK", Form::Test, [](Context& ctx) {
        // SC is always listed; PN only when the card's network lock is supported.
        const std::string sim = ctx.modem.card().netLock.supported ? "\"SC\",\"PN\"" : "\"SC\"";
        ctx.info("+CLCK: (" + sim + ",\"AO\",\"OI\",\"OX\",\"AI\",\"IR\",\"AB\",\"AG\",\"AC\")");
        return Final::ok();
    });
    const Handler* simPassword = d.find("+CPWD", Form::Set);
    const Handler simPasswords = simPassword ? *simPassword : Handler([](Context&) { return Final::cmeError(cme::NotSupported); });
    d.on("+CPWD", Form::Set, [simPasswords](Context& ctx) {
        const auto& args = ctx.args();
        const std::string facility = args && !args->empty() ? upperText((*args)[0].text) : std::string();
        if (barringMembers(facility).empty())
            return simPasswords(ctx);
        // +CPWD=<fac>,<old>,<new>. The old password is checked before the new one's format, so a
        // wrong old password with a bad new one gives IncorrectPassword.
        if (args->size() != 3)
            return Final::error();
        Modem& m = ctx.modem;
        if (const auto error = needNetwork(m))
            return *error;
        SupplementaryServices& services = m.card().services;
        if ((*args)[1].text != services.barringPassword)
            return Final::cmeError(cme::IncorrectPassword);
        // A new password is kept only if it is 4 to 8 digits.
        if (!isDigitsText((*args)[2].text, 4, 8))
            return Final::cmeError(cme::IncorrectParameters);
        services.barringPassword = (*args)[2].text;
        return Final::ok();
    });

    d.on("+CLIR", Form::Set, [](Context& ctx) {
        const auto& args = ctx.args();
        // Exactly one value, 0-2. It is stored on the card with no SIM or network check.
        const auto n = args && args->size() == 1 ? intArg(*args, 0, 0, 2) : std::nullopt;
        if (!n)
            return Final::error();
        ctx.modem.card().services.clir = static_cast<int>(*n);
        return Final::ok();
    });
    d.on("+CLIR", Form::Read, clirRead);
    d.on("+CLIR", Form::Test, [](Context& ctx) {
        ctx.info("+CLIR: (0-2)");
        return Final::ok();
    });
}

}  // namespace virtualcard
