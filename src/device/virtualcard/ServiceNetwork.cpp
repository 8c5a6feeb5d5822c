// Network service: registration state (+CREG, +CGREG), operator selection
// (+COPS), the radio systems (+WS46) and the packet contexts (+CGDCONT) with
// their authentication (+CGAUTH).

#include "device/virtualcard/ServiceUtil.h"

namespace virtualcard {

namespace {

// Serves the network commands of a virtual card: registration reporting, operator selection and
// scanning, the allowed radio systems, a maker's system configuration, and the packet context and
// authentication tables. registrationCommands builds the Set, Read and Test forms for +CREG and
// +CGREG from a pointer to the Settings field each one keeps, and registerNetwork attaches all
// handlers to a Dispatcher. Handlers validate ctx.args(), change the card's Network, contexts and
// auths or the modem's settings, and report through ctx.info and a Final result. Changes of
// selection mode, service state, allowed systems or registered operator are followed by
// m.networkChanged(). +COPS=? does not answer at once: it defers operatorList for the network's
// scan time.
void registrationCommands(Dispatcher& d, const std::string& name, int Settings::*n, bool packet)
{
    d.on(name, Form::Set, [n](Context& ctx) {
        const auto& args = ctx.args();
        if (!args || args->size() > 1)
            return Final::error();
        // An empty set command means 0, and the accepted range 0..2 matches what the test form
        // prints.
        const auto value = args->empty() ? std::optional<long>(0) : intArg(*args, 0, 0, 2);
        if (!value)
            return Final::error();
        ctx.modem.settings().*n = static_cast<int>(*value);
        return Final::ok();
    });
    d.on(name, Form::Read, [name, n, packet](Context& ctx) {
        const Modem& m = ctx.modem;
        // name is captured by value because the handler runs after this call has returned. With
        // registrationQueryStray the answer is built here from the stored n, the registration stat
        // and a fixed 1, instead of from registrationLine.
        if (m.card().quirks.registrationQueryStray) {
            ctx.info(name + ": " + std::to_string(m.settings().*n) + "," + std::to_string(m.registration().stat) + ",1");
            return Final::ok();
        }
        ctx.info(m.registrationLine(packet, false));
        return Final::ok();
    });
    d.on(name, Form::Test, [name](Context& ctx) {
        ctx.info(name + ": (0-2)");
        return Final::ok();
    });
}

// Maps a +COPS format to the operator name that is compared and printed: 0 gives the long name, 1
// the short name and any other value the numeric code.
std::string operatorName(const Operator& op, int format)
{
    switch (format) {
    case 0:
        return op.longName;
    case 1:
        return op.shortName;
    default:
        return op.numeric;
    }
}

// Returns the first operator whose name in the given format equals name exactly, or nullptr when
// none does.
const Operator* findOperator(const Network& network, int format, const std::string& name)
{
    for (const Operator& op : network.operators) {
        if (operatorName(op, format) == name)
            return &op;
    }
    return nullptr;
}

// Handles +COPS=<mode>[,<format>[,<oper>[,<AcT>]]]. Mode 3 only stores the format (which it
// requires) and mode 2 only deregisters; both return before the SIM check, so they work without a
// SIM.
Final selectOperator(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->empty() || args->size() > 4)
        return Final::error();
    const auto mode = intArg(*args, 0, 0, 4);
    if (!mode)
        return Final::error();
    // -1: not given.
    long format = -1;
    long act = -1;
    if (hasArg(*args, 1)) {
        const auto f = intArg(*args, 1, 0, 2);
        if (!f)
            return Final::error();
        format = *f;
    }
    if (hasArg(*args, 3)) {
        const auto a = intArg(*args, 3, 0, 7);
        if (!a)
            return Final::error();
        act = *a;
    }
    Modem& m = ctx.modem;
    Network& net = m.card().network;
    if (*mode == 3) {
        if (format < 0)
            return Final::error();
        m.settings().copsFormat = static_cast<int>(format);
        return Final::ok();
    }
    if (*mode == 2) {
        m.setCopsMode(2);
        m.networkChanged();
        return Final::ok();
    }
    // Every other mode needs the SIM, and a given format is kept even when the selection that
    // follows fails.
    if (const auto error = m.needSimCme())
        return *error;
    if (format >= 0)
        m.settings().copsFormat = static_cast<int>(format);
    if (*mode == 0) {
        m.setCopsMode(0);
        net.service = Service::Normal;
        selectAutomatically(net);
        m.networkChanged();
        return Final::ok();
    }
    // Manual (1) or manual with fallback to automatic (4).
    if (!hasArg(*args, 2) || format < 0)
        return Final::error();
    // Manual selection needs full functionality (1); otherwise it returns NoNetworkService before
    // the mode changes.
    if (m.functionality() != 1)
        return Final::cmeError(cme::NoNetworkService);
    const Operator* op = findOperator(net, static_cast<int>(format), (*args)[2].text);
    bool offered = false;
    // With a given AcT, the operator must list it and actAllowed must accept it; without one,
    // currentAct decides, and a negative result means no usable system. For example, an operator
    // with acts {0,2} asked for with AcT 7 is not offered.
    if (op && act >= 0) {
        for (const int a : op->acts)
            offered = offered || (a == act && actAllowed(net, a));
    } else if (op) {
        offered = currentAct(net, *op) >= 0;
    }
    // op can be null here only when offered is false, so the || stops before op->forbidden is
    // read.
    if (!offered || op->forbidden) {
        // Mode 4 falls back to automatic selection and answers OK instead of failing.
        if (*mode == 4) {
            m.setCopsMode(0);
            net.service = Service::Normal;
            selectAutomatically(net);
            m.networkChanged();
            return Final::ok();
        }
        // The card stays in manual mode without a network: limited service
        // on a forbidden one, searching when the network is not there.
        const bool forbidden = op && op->forbidden;
        m.setCopsMode(1);
        net.service = forbidden ? Service::Denied : Service::Searching;
        m.networkChanged();
        return Final::cmeError(forbidden ? cme::EmergencyOnly : cme::NoNetworkService);
    }
    // Success registers the card on the operator's numeric code in manual mode.
    m.setCopsMode(1);
    net.service = Service::Normal;
    net.registered = op->numeric;
    // A given technology is kept for the cell; without one the cell's stays.
    if (act >= 0)
        net.act = static_cast<int>(act);
    m.networkChanged();
    return Final::ok();
}

// The list +COPS=? gives after its scan: one entry per operator and radio
// system, the serving one marked current.
Final operatorList(Context& ctx)
{
    Modem& m = ctx.modem;
    const Network& net = m.card().network;
    const Registration r = m.registration();
    std::string line = "+COPS: ";
    bool first = true;
    for (const Operator& op : net.operators) {
        for (const int act : op.acts) {
            if (!actAllowed(net, act))
                continue;
            // Status 1 means available, 3 forbidden and 2 current. Current needs a registration
            // stat of 1 or 5, the same numeric code and the same isUtran class of act, so one
            // operator can show 2 on one entry and 1 on another.
            int stat = 1;
            if (op.forbidden)
                stat = 3;
            else if ((r.stat == 1 || r.stat == 5) && op.numeric == net.registered
                     && isUtran(act) == isUtran(r.act))
                stat = 2;  // serving, on this radio system (HSPA counts as UTRAN)
            if (!first)
                line += ",";
            first = false;
            line += "(" + std::to_string(stat) + "," + quoted(op.longName) + "," + quoted(op.shortName) + ","
                + quoted(op.numeric) + "," + std::to_string(act) + ")";
        }
    }
    // The tail leaves two fields empty and then gives the supported modes and formats.
    line += ",,(0-4),(0-2)";
    ctx.info(line);
    return Final::ok();
}

// Defines or undefines the context of a cid in 1..16: +CGDCONT=<cid> alone removes it, and
// anything longer replaces it whole. The type defaults to IP and is uppercased before it is
// checked against the four supported ones; the APN may hold at most 99 characters.
Final defineContext(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->empty())
        return Final::error();
    const auto cid = intArg(*args, 0, 1, 16);
    if (!cid)
        return Final::error();
    auto& contexts = ctx.modem.card().contexts;
    if (args->size() == 1) {
        contexts.erase(static_cast<int>(*cid));  // undefines it
        return Final::ok();
    }
    PdpContext pdp;
    pdp.type = hasArg(*args, 1) ? upperText((*args)[1].text) : "IP";
    if (pdp.type != "IP" && pdp.type != "PPP" && pdp.type != "IPV6" && pdp.type != "IPV4V6")
        return Final::cmeError(cme::NotSupported);
    pdp.apn = hasArg(*args, 2) ? (*args)[2].text : std::string();
    pdp.address = hasArg(*args, 3) ? (*args)[3].text : std::string();
    if (pdp.apn.size() > 99)
        return Final::cmeError(cme::TextTooLong);
    // Parameters from the fifth on must parse within 0..4 but are not stored, which is why the
    // Read form prints 0,0 for them.
    for (std::size_t i = 4; i < args->size(); ++i) {
        if (hasArg(*args, i) && !intArg(*args, i, 0, 4))
            return Final::error();
    }
    contexts[static_cast<int>(*cid)] = pdp;
    return Final::ok();
}

// Mirrors defineContext for authentication: <cid> alone removes the entry. Protocol 3 parses but
// is refused with NotSupported, while a value intArg rejects for 0..3 gives ERROR; user and
// password may hold 100 characters each, matching the test answer.
Final defineAuth(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->empty() || args->size() > 4)
        return Final::error();
    const auto cid = intArg(*args, 0, 1, 16);
    if (!cid)
        return Final::error();
    auto& auths = ctx.modem.card().auths;
    if (args->size() == 1) {
        auths.erase(static_cast<int>(*cid));
        return Final::ok();
    }
    const auto protocol = intArg(*args, 1, 0, 3);
    if (!protocol)
        return Final::error();
    if (*protocol > 2)
        return Final::cmeError(cme::NotSupported);
    PdpAuth auth;
    auth.protocol = static_cast<int>(*protocol);
    auth.user = hasArg(*args, 2) ? (*args)[2].text : std::string();
    auth.password = hasArg(*args, 3) ? (*args)[3].text : std::string();
    if (auth.user.size() > 100 || auth.password.size() > 100)
        return Final::cmeError(cme::TextTooLong);
    auths[static_cast<int>(*cid)] = auth;
    return Final::ok();
}

}  // namespace

void registerNetwork(Dispatcher& d)
{
    registrationCommands(d, "+CREG", &Settings::creg, false);
    registrationCommands(d, "+CGREG", &Settings::cgreg, true);

    // Shows only the mode unless the registration stat is 1 or 5 and the registered code names a
    // known operator; then the current format, the name in that format and the registration's act
    // follow.
    d.on("+COPS", Form::Read, [](Context& ctx) {
        Modem& m = ctx.modem;
        const Registration r = m.registration();
        std::string line = "+COPS: " + std::to_string(m.copsMode());
        const Operator* op = m.card().network.find(m.card().network.registered);
        if ((r.stat == 1 || r.stat == 5) && op) {
            line += "," + std::to_string(m.settings().copsFormat) + ","
                + quoted(operatorName(*op, m.settings().copsFormat)) + "," + std::to_string(r.act);
        }
        ctx.info(line);
        return Final::ok();
    });
    d.on("+COPS", Form::Set, selectOperator);
    d.on("+COPS", Form::Test, [](Context& ctx) {
        // A scan is refused without full functionality (1).
        if (ctx.modem.functionality() != 1)
            return Final::cmeError(cme::NoNetworkService);
        // Scanning the bands takes time; the answer comes when it is done.
        ctx.defer(ctx.modem.card().network.scanMs, operatorList);
        return Final::deferred();
    });

    // Each +WS46 form is wrapped by unlessMissing with Quirks::noWs46 before it is registered;
    // capturing d by reference holds because ws46 is only called inside this function.
    const auto ws46 = [&d](Form form, Handler handler) { d.on("+WS46", form, unlessMissing(&Quirks::noWs46, std::move(handler))); };
    ws46(Form::Set, [](Context& ctx) {
        const auto& args = ctx.args();
        if (!args || args->size() != 1)
            return Final::error();
        const auto n = intArg(*args, 0, 0, 99);
        if (!n)
            return Final::error();
        // Only 12, 22 and 25 are accepted; other values that parse within 0..99 get NotSupported
        // rather than ERROR.
        if (*n != 12 && *n != 22 && *n != 25)
            return Final::cmeError(cme::NotSupported);
        Modem& m = ctx.modem;
        Network& net = m.card().network;
        net.ws46 = static_cast<int>(*n);
        // A stored act the new setting no longer allows is dropped, and in automatic mode a new
        // selection is made at once.
        if (net.act && !actAllowed(net, *net.act))
            net.act.reset();
        if (m.copsMode() == 0)
            selectAutomatically(net);
        m.networkChanged();
        return Final::ok();
    });
    // TS 27.007 gives both answers bare; some cards put the name in front.
    const auto ws46Answer = [](Context& ctx, const std::string& text) {
        ctx.info(ctx.modem.card().quirks.ws46Prefixed ? "+WS46: " + text : text);
        return Final::ok();
    };
    ws46(Form::Read, [ws46Answer](Context& ctx) { return ws46Answer(ctx, std::to_string(ctx.modem.card().network.ws46)); });
    ws46(Form::Test, [ws46Answer](Context& ctx) { return ws46Answer(ctx, "(12,22,25)"); });

    // The maker's system configuration: of its fields only <roam> (0 the
    // home network only, 1 roaming networks too, 2 unchanged) is kept; the
    // others answer as a card on every band and both domains would.
    d.on("^SYSCFG", Form::Read, [](Context& ctx) {
        // Cards with noBandDialect answer ERROR to every ^SYSCFG form.
        if (ctx.modem.card().quirks.noBandDialect)
            return Final::error();
        ctx.info("^SYSCFG: 2,0,3FFFFFFF," + std::to_string(ctx.modem.card().network.roam) + ",2");
        return Final::ok();
    });
    d.on("^SYSCFG", Form::Test, [](Context& ctx) {
        if (ctx.modem.card().quirks.noBandDialect)
            return Final::error();
        ctx.info("^SYSCFG: (2,13,14,16),(0-3),((3FFFFFFF,\"All bands\")),(0-2),(0-4)");
        return Final::ok();
    });
    d.on("^SYSCFG", Form::Set, [](Context& ctx) {
        if (ctx.modem.card().quirks.noBandDialect)
            return Final::error();
        const auto& args = ctx.args();
        if (!args || args->size() != 5)
            return Final::error();
        const auto roam = intArg(*args, 3, 0, 2);
        // Exactly five parameters are required; the four besides <roam> are only checked and then
        // dropped.
        if (!roam || !intArg(*args, 0, 0, 16) || !intArg(*args, 1, 0, 3) || !intArg(*args, 4, 0, 4))
            return Final::error();
        if (*roam != 2)
            ctx.modem.card().network.roam = static_cast<int>(*roam);
        return Final::ok();
    });

    d.on("+CGDCONT", Form::Set, defineContext);
    d.on("+CGDCONT", Form::Read, [](Context& ctx) {
        // Each defined context gives one line, and the last two fields are always 0 since they are
        // not kept.
        for (const auto& [cid, pdp] : ctx.modem.card().contexts) {
            ctx.info("+CGDCONT: " + std::to_string(cid) + "," + quoted(pdp.type) + "," + quoted(pdp.apn) + ","
                     + quoted(pdp.address) + ",0,0");
        }
        return Final::ok();
    });
    d.on("+CGAUTH", Form::Set, defineAuth);
    d.on("+CGAUTH", Form::Read, [](Context& ctx) {
        // The password is never read back.
        for (const auto& [cid, auth] : ctx.modem.card().auths)
            ctx.info("+CGAUTH: " + std::to_string(cid) + "," + std::to_string(auth.protocol) + "," + quoted(auth.user));
        return Final::ok();
    });
    d.on("+CGAUTH", Form::Test, [](Context& ctx) {
        ctx.info("+CGAUTH: (1-16),(0-2),100,100");
        return Final::ok();
    });
    // One line per supported type, each with the cid range and the ranges of the two trailing
    // integer fields.
    d.on("+CGDCONT", Form::Test, [](Context& ctx) {
        ctx.info("+CGDCONT: (1-16),\"IP\",,,(0-2),(0-4)");
        ctx.info("+CGDCONT: (1-16),\"PPP\",,,(0-2),(0-4)");
        ctx.info("+CGDCONT: (1-16),\"IPV6\",,,(0-2),(0-4)");
        ctx.info("+CGDCONT: (1-16),\"IPV4V6\",,,(0-2),(0-4)");
        return Final::ok();
    });
}

}  // namespace virtualcard
