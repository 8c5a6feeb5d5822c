// The SIM and the card's locks: +CPIN, +CPINR, +CLCK ("SC", "PN"), +CPWD,
// +CIMI and restricted SIM access (+CRSM) to the elementary files a data
// card is asked for.

#include "device/virtualcard/ServiceUtil.h"
#include "device/virtualcard/SimFiles.h"

#include <algorithm>
#include <cctype>

namespace virtualcard {

namespace {

// Implements the SIM PIN and network-lock commands against the card state held in the modem.
// verifyPin, enterPin, facilityLock and changePassword check codes and update the attempt counters
// in the card's Sim and NetLock. They then tell the modem through pinVerified, simUnlocked or
// networkChanged. The modem's pinState decides which code +CPIN expects and which refusals apply.
// +CPINR reports the same counters filtered by a pattern, and +CRSM passes a parsed request to
// simAccess and formats its status words. codeCheck wraps the code-taking handlers so that a card
// with the plainPinErrors quirk answers any failure with plain ERROR.
bool isPinFormat(const std::string& code, std::size_t min, std::size_t max)
{
    if (code.size() < min || code.size() > max)
        return false;
    for (const char c : code) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}


// Checks the PIN the way the SIM does it: a wrong one costs an attempt, the
// last wrong one blocks the PIN (the SIM then wants its PUK).
Final verifyPin(Modem& m, const std::string& pin)
{
    Sim& sim = m.card().sim;
    // A malformed code (not 4–8 digits) is refused without spending an attempt.
    if (!isPinFormat(pin, 4, 8))
        return Final::cmeError(cme::IncorrectPassword);
    if (pin != sim.pin) {
        // Only a well-formed but wrong code costs an attempt.
        --sim.pinAttempts;
        return Final::cmeError(cme::IncorrectPassword);
    }
    // Success refills the counter, for example from 1 of 3 back to 3.
    sim.pinAttempts = sim.pinMaxAttempts;
    return Final::ok();
}

Final enterPin(Context& ctx, const std::vector<Arg>& args)
{
    Modem& m = ctx.modem;
    Sim& sim = m.card().sim;
    // The caller has already checked that the first argument is present.
    const std::string code = args[0].text;
    // The state the modem reports decides whether the code is read as PIN, PUK or network control
    // key.
    switch (m.pinState()) {
    case PinState::NoSim:
        return Final::cmeError(cme::SimNotInserted);
    case PinState::SimFailure:
        return Final::cmeError(cme::SimFailure);
    case PinState::Ready:
        // No code is asked for: nothing to check (TS 27.007 8.3).
        return Final::cmeError(cme::NotAllowed);
    case PinState::SimPin: {
        // PIN verification and attempt counting are shared with +CLCK and +CPWD through verifyPin.
        const Final result = verifyPin(m, code);
        if (result.failed())
            return result;
        m.pinVerified();
        m.simUnlocked();
        return result;
    }
    case PinState::SimPuk: {
        if (!hasArg(args, 1))
            return Final::cmeError(cme::NotAllowed);
        const std::string newPin = args[1].text;
        // The new PIN is checked before the PUK, so a malformed new PIN costs no PUK attempt.
        if (!isPinFormat(newPin, 4, 8))
            return Final::cmeError(cme::NotAllowed);
        // The PUK must be exactly 8 digits; a malformed or wrong one costs a PUK attempt.
        if (!isPinFormat(code, 8, 8) || code != sim.puk) {
            --sim.pukAttempts;
            return Final::cmeError(cme::IncorrectPassword);
        }
        // Unblocking sets the new PIN and switches the PIN check back on.
        sim.pin = newPin;
        sim.pinAttempts = sim.pinMaxAttempts;
        sim.pukAttempts = sim.pukMaxAttempts;
        sim.pinEnabled = true;
        m.pinVerified();
        m.simUnlocked();
        return Final::ok();
    }
    case PinState::PhNetPin: {
        NetLock& lock = m.card().netLock;
        // No format check applies here; any code other than lock.code costs a lock attempt.
        if (code != lock.code) {
            --lock.attempts;
            return Final::cmeError(cme::IncorrectPassword);
        }
        // The control key switches the personalisation off for good.
        lock.enabled = false;
        lock.attempts = lock.maxAttempts;
        m.simUnlocked();
        return Final::ok();
    }
    case PinState::PhNetPuk:
        // No unblocking of the network lock is offered here.
        return Final::cmeError(cme::NetPukRequired);
    }
    // This is reached only if pinState returns a value none of the cases list.
    return Final::error();
}

// One +CPINR row: the code's name, the attempts left, and the maximum.
struct RetryLine {
    const char* code;
    int retries;
    int defaults;
};

Final facilityLock(Context& ctx)
{
    const auto& args = ctx.args();
    // The facility is required and the mode must be 0, 1 or 2. Mode 2 is a query, and modes 1 and
    // 0 switch the lock on and off.
    if (!args || args->size() < 2 || !(*args)[0].present)
        return Final::error();
    const std::string facility = upperText((*args)[0].text);
    const auto mode = intArg(*args, 1, 0, 2);
    if (!mode)
        return Final::error();
    Modem& m = ctx.modem;
    // A missing password becomes empty, but the lock-changing paths below refuse it before
    // comparing.
    const std::string password = hasArg(*args, 2) ? (*args)[2].text : std::string();

    if (facility == "SC") {
        Sim& sim = m.card().sim;
        switch (m.pinState()) {
        case PinState::NoSim:
            return Final::cmeError(cme::SimNotInserted);
        case PinState::SimFailure:
            return Final::cmeError(cme::SimFailure);
        case PinState::SimPuk:
            return Final::cmeError(cme::SimPukRequired);
        default:
            break;
        }
        // A query is answered even while the PIN is still awaited, because it comes before the
        // SimPin check.
        if (*mode == 2) {
            ctx.info(std::string("+CLCK: ") + (sim.pinEnabled ? "1" : "0"));
            return Final::ok();
        }
        if (m.pinState() == PinState::SimPin)
            return Final::cmeError(cme::SimPinRequired);
        if (!hasArg(*args, 2))
            return Final::cmeError(cme::IncorrectPassword);
        // Enabling an enabled PIN contradicts the SIM's state; the SIM
        // refuses before it looks at the code.
        if ((*mode == 1) == sim.pinEnabled)
            return Final::cmeError(cme::NotAllowed);
        const Final result = verifyPin(m, password);
        if (result.failed())
            return result;
        // Mode 1 switches the PIN check on and mode 0 switches it off.
        sim.pinEnabled = *mode == 1;
        // The code was just verified: the session counts as unlocked.
        m.pinVerified();
        return Final::ok();
    }

    if (facility == "PN") {
        NetLock& lock = m.card().netLock;
        if (!lock.supported)
            return Final::cmeError(cme::NotSupported);
        if (*mode == 2) {
            // The lock state can be queried even after the attempts are used up.
            ctx.info(std::string("+CLCK: ") + (lock.enabled ? "1" : "0"));
            return Final::ok();
        }
        // With no attempts left, every change is refused before the password is looked at.
        if (lock.attempts <= 0)
            return Final::cmeError(cme::NetPukRequired);
        if (!hasArg(*args, 2))
            return Final::cmeError(cme::IncorrectPassword);
        if ((*mode == 1) == lock.enabled)
            return Final::cmeError(cme::NotAllowed);
        if (password != lock.code) {
            --lock.attempts;
            // For example, with 1 attempt left a wrong code drops it to 0 and answers
            // NetPukRequired instead of IncorrectPassword.
            return Final::cmeError(lock.attempts > 0 ? cme::IncorrectPassword : cme::NetPukRequired);
        }
        lock.attempts = lock.maxAttempts;
        lock.enabled = *mode == 1;
        if (lock.enabled) {
            // Locking binds the card to the network of the SIM inside.
            lock.networks = {m.card().sim.homeNetwork()};
        }
        // The modem is told on both locking and unlocking.
        m.networkChanged();
        return Final::ok();
    }
    return Final::cmeError(cme::NotSupported);
}

Final changePassword(Context& ctx)
{
    const auto& args = ctx.args();
    // The command needs exactly facility, old code and new code; only "SC" is supported.
    if (!args || args->size() != 3 || !(*args)[0].present)
        return Final::error();
    if (upperText((*args)[0].text) != "SC")
        return Final::cmeError(cme::NotSupported);
    Modem& m = ctx.modem;
    if (const auto error = m.needSimCme())
        return *error;
    Sim& sim = m.card().sim;
    // A disabled PIN cannot be changed.
    if (!sim.pinEnabled)
        return Final::cmeError(cme::NotAllowed);
    const std::string newPin = (*args)[2].text;
    // The new PIN is checked before the old one, so a malformed new PIN costs no attempt.
    if (!isPinFormat(newPin, 4, 8))
        return Final::cmeError(cme::NotAllowed);
    const Final result = verifyPin(m, (*args)[1].text);
    if (result.failed())
        return result;
    sim.pin = newPin;
    return Final::ok();
}

// <sel_code> of +CPINR may end in '*' to match a family of codes.
bool codeMatches(const std::string& pattern, const std::string& code)
{
    // The part before '*' must prefix the code: "SIM*" matches "SIM PIN" and "SIM PUK". A lone "*"
    // has an empty prefix and matches every code, which is the default +CPINR uses.
    if (!pattern.empty() && pattern.back() == '*')
        return code.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == code;
}

Final restrictedSimAccess(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->empty())
        return Final::error();
    const auto command = intArg(*args, 0, 0, 255);
    if (!command)
        return Final::error();
    Modem& m = ctx.modem;
    // Only presence and failure are checked, not the PIN, so +CRSM also works before the PIN is
    // entered.
    if (!m.card().sim.present)
        return Final::cmeError(cme::SimNotInserted);
    if (m.pinState() == PinState::SimFailure)
        return Final::cmeError(cme::SimFailure);
    SimRequest request;
    request.command = static_cast<int>(*command);
    // A missing file id or P1–P3 counts as 0; a present one out of range gives plain ERROR.
    const auto number = [&](std::size_t i, long max) { return hasArg(*args, i) ? intArg(*args, i, 0, max) : std::optional<long>(0); };
    const auto file = number(1, 0xFFFF);
    const auto p1 = number(2, 255);
    const auto p2 = number(3, 255);
    const auto p3 = number(4, 255);
    if (!file || !p1 || !p2 || !p3)
        return Final::error();
    request.fileId = static_cast<int>(*file);
    request.p1 = static_cast<int>(*p1);
    request.p2 = static_cast<int>(*p2);
    request.p3 = static_cast<int>(*p3);
    // Files behind the PIN count as readable once the PIN is entered or when the PIN check is off.
    request.chv1Verified = m.pinState() == PinState::Ready || !m.card().sim.pinEnabled;
    SimResponse response = simAccess(m.card(), request);
    // For a card with the simSuccessWord quirk, a 0x90 success is replaced by the card's own word.
    // sw2 then becomes the data length in octets, half the hex length and capped at 255; for
    // example, 40 hex digits give sw2 20.
    if (response.sw1 == 0x90 && m.card().quirks.simSuccessWord != 0x90) {
        response.sw1 = m.card().quirks.simSuccessWord;
        response.sw2 = static_cast<int>(std::min<std::size_t>(response.data.size() / 2, 255));
    }
    // The status words print in decimal, so 0x90 with sw2 0 shows as "144,0".
    std::string line = "+CRSM: " + std::to_string(response.sw1) + "," + std::to_string(response.sw2);
    if (!response.data.empty())
        line += ",\"" + response.data + "\"";
    ctx.info(line);
    return Final::ok();
}

// Some cards answer a refused code with plain ERROR, whatever +CMEE says.
Handler codeCheck(Handler handler)
{
    return [handler = std::move(handler)](Context& ctx) {
        // Every failed result is flattened, syntax errors included, not only refused codes.
        const Final result = handler(ctx);
        if (result.failed() && ctx.modem.card().quirks.plainPinErrors)
            return Final::error();
        return result;
    };
}

}  // namespace

void registerSim(Dispatcher& d)
{
    d.on("+CPIN", Form::Read, [](Context& ctx) {
        const PinState state = ctx.modem.pinState();
        if (state == PinState::NoSim)
            return Final::cmeError(cme::SimNotInserted);
        if (state == PinState::SimFailure)
            return Final::cmeError(cme::SimFailure);
        ctx.info(std::string("+CPIN: ") + pinStateText(state));
        return Final::ok();
    });
    d.on("+CPIN", Form::Set, codeCheck([](Context& ctx) {
        const auto& args = ctx.args();
        // The set form takes the code and an optional second code (the new PIN after a PUK).
        if (!args || args->empty() || args->size() > 2 || !(*args)[0].present)
            return Final::error();
        return enterPin(ctx, *args);
    }));
    d.on("+CPIN", Form::Test, [](Context&) { return Final::ok(); });

    // One handler serves both forms. The exec form keeps the "*" pattern and lists every row,
    // while the set form filters by the given pattern.
    const Handler retries = [](Context& ctx) {
        Modem& m = ctx.modem;
        if (!m.card().sim.present)
            return Final::cmeError(cme::SimNotInserted);
        std::string pattern = "*";
        if (ctx.command.form == Form::Set) {
            const auto& args = ctx.args();
            if (!args || args->size() != 1 || !(*args)[0].present)
                return Final::error();
            pattern = upperText((*args)[0].text);
        }
        const Sim& sim = m.card().sim;
        const NetLock& lock = m.card().netLock;
        std::vector<RetryLine> lines = {
            {"SIM PIN", sim.pinAttempts, sim.pinMaxAttempts},
            {"SIM PUK", sim.pukAttempts, sim.pukMaxAttempts},
        };
        if (lock.supported)
            lines.push_back({"PH-NET PIN", lock.attempts, lock.maxAttempts});
        bool any = false;
        for (const RetryLine& line : lines) {
            if (!codeMatches(pattern, line.code))
                continue;
            ctx.info(std::string("+CPINR: \"") + line.code + "\"," + std::to_string(line.retries) + ","
                     + std::to_string(line.defaults));
            any = true;
        }
        // A pattern that matches no row, such as "PH-NET*" on a card without the lock, answers
        // NotFound.
        return any ? Final::ok() : Final::cmeError(cme::NotFound);
    };
    d.on("+CPINR", Form::Exec, retries);
    d.on("+CPINR", Form::Set, retries);

    d.on("+CLCK", Form::Set, codeCheck(facilityLock));
    d.on("+CLCK", Form::Test, [](Context& ctx) {
        // "PN" is listed only when the card supports the network lock.
        ctx.info(ctx.modem.card().netLock.supported ? "+CLCK: (\"SC\",\"PN\")" : "+CLCK: (\"SC\")");
        return Final::ok();
    });
    d.on("+CPWD", Form::Set, codeCheck(changePassword));
    d.on("+CPWD", Form::Test, [](Context& ctx) {
        // The facility list carries "SC" with 8 as its longest password.
        ctx.info("+CPWD: (\"SC\",8)");
        return Final::ok();
    });

    d.on("+CIMI", Form::Exec, [](Context& ctx) {
        if (const auto error = ctx.modem.needSimCme())
            return *error;
        ctx.info(ctx.modem.card().sim.imsi);
        return Final::ok();
    });

    d.on("+CRSM", Form::Set, restrictedSimAccess);
}

}  // namespace virtualcard
