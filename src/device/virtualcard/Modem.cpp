#include "device/virtualcard/Modem.h"

#include <cctype>
#include <cstdio>

namespace virtualcard {

namespace {

// Long enough for any command this card takes (a +CPBW with a UCS-2 name is
// the longest); a longer line is dropped and answered with ERROR.
constexpr std::size_t MaxLineLength = 1024;
// Service-centre address and the largest TPDU, in hex, with room to spare.
constexpr std::size_t MaxPromptLength = 2 * (12 + 176) + 16;
// URCs kept for a client that chose +CNMI mode 0 (buffer in the card).
constexpr std::size_t MaxBufferedIndications = 32;

constexpr char CtrlZ = 0x1A;
constexpr char Esc = 0x1B;

}  // namespace

Modem::Modem(CardState initial)
    : state(std::move(initial)), dispatcher_(std::make_unique<Dispatcher>())
{
    registerGeneral(*dispatcher_);
    registerSim(*dispatcher_);
    registerNetwork(*dispatcher_);
    registerMessages(*dispatcher_);
    registerPhonebook(*dispatcher_);
    powerOn();
}

Modem::~Modem() = default;

// ---------------------------------------------------------------- power

void Modem::powerOn()
{
    ++epoch_;
    timers_.clear();
    resetInput();
    settings = Settings{};
    session = Session{};
    session.cfun = state.startOnline ? 1 : 4;
    queuedUrcs_.clear();
    cnmiBuffer_.clear();
    capturing_ = false;
    capture_.clear();
    // A card that boots with the PIN off reads its SIM files right away.
    if (pinState() == PinState::Ready && state.sim.present)
        session.simBusyUntil = Clock::now() + std::chrono::milliseconds(state.sim.busyMs);
    lastCs_ = registration();
    lastPs_ = lastCs_;
}

void Modem::powerOff()
{
    ++epoch_;
    timers_.clear();
    resetInput();
    queuedUrcs_.clear();
    cnmiBuffer_.clear();
}

void Modem::lineDropped()
{
    // A client that goes away in the middle of a line or a text prompt must
    // not leave the next one talking to a half-finished command.
    if (mode_ == Mode::Prompt) {
        Context ctx(*this, commands_.at(next_));
        promptHandler_(ctx, {}, true);
        mode_ = Mode::Command;
        promptText_.clear();
        busy_ = false;
        commands_.clear();
    }
    line_.clear();
    overflow_ = false;
}

void Modem::resetInput()
{
    mode_ = Mode::Command;
    line_.clear();
    overflow_ = false;
    commands_.clear();
    next_ = 0;
    busy_ = false;
    pendingInput_.clear();
    promptText_.clear();
    promptOverflow_ = false;
    continuation_ = nullptr;
    promptHandler_ = nullptr;
}

// ---------------------------------------------------------------- timers

void Modem::schedule(int ms, std::function<void()> fn)
{
    const unsigned epoch = epoch_;
    timers_.emplace(Clock::now() + std::chrono::milliseconds(ms), [this, epoch, fn = std::move(fn)] {
        if (epoch == epoch_)
            fn();
    });
}

std::optional<Clock::time_point> Modem::nextDeadline() const
{
    if (timers_.empty())
        return std::nullopt;
    return timers_.begin()->first;
}

void Modem::runTimers(Clock::time_point now)
{
    while (!timers_.empty() && timers_.begin()->first <= now) {
        auto fn = std::move(timers_.begin()->second);
        timers_.erase(timers_.begin());
        fn();
    }
}

// ---------------------------------------------------------------- input

void Modem::input(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (busy_ && mode_ == Mode::Command) {
            // A command is still running (a slow answer, +COPS=?): what the
            // client types meanwhile waits its turn, as in a real card's
            // receive buffer.
            if (pendingInput_.size() < 4 * MaxLineLength)
                pendingInput_.append(bytes.substr(i));
            return;
        }
        if (mode_ == Mode::Prompt)
            promptByte(bytes[i]);
        else
            commandByte(bytes[i]);
    }
}

void Modem::commandByte(char c)
{
    if (settings.echo)
        emit(std::string_view(&c, 1));
    const auto cr = static_cast<char>(settings.sRegisters[3]);
    const auto lf = static_cast<char>(settings.sRegisters[4]);
    const auto bs = static_cast<char>(settings.sRegisters[5]);
    if (c == cr) {
        endOfLine();
        return;
    }
    if (c == lf || c == '\0')
        return;
    if (c == bs) {
        if (!line_.empty())
            line_.pop_back();
        return;
    }
    if (line_.size() >= MaxLineLength) {
        overflow_ = true;
        return;
    }
    line_.push_back(c);
    // "A/" repeats the last command line at once, without a carriage return.
    if (line_.size() >= 2 && (line_.back() == '/')
        && (line_[line_.size() - 2] == 'A' || line_[line_.size() - 2] == 'a')
        && line_.find_first_not_of(" \t") == line_.size() - 2) {
        line_.clear();
        overflow_ = false;
        if (lastLine_.empty())
            finishLine(Final::error());
        else
            startLine(lastLine_);
    }
}

void Modem::endOfLine()
{
    std::string text;
    text.swap(line_);
    const bool overflow = overflow_;
    overflow_ = false;
    // Everything before "AT" is noise on the line and ignored (V.250); a line
    // without the prefix gets no answer at all.
    std::size_t start = std::string::npos;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if ((text[i] == 'A' || text[i] == 'a') && (text[i + 1] == 'T' || text[i + 1] == 't')) {
            start = i;
            break;
        }
    }
    if (start == std::string::npos)
        return;
    std::string body = text.substr(start + 2);
    bool binary = false;
    for (const char ch : body) {
        const auto u = static_cast<unsigned char>(ch);
        if (u >= 0x80 || u < 0x20)
            binary = true;
    }
    if (overflow || binary) {
        finishLine(Final::error());
        return;
    }
    lastLine_ = body;
    if (faults.slowMs > 0) {
        busy_ = true;
        schedule(faults.slowMs, [this, body] { startLine(body); });
        return;
    }
    startLine(body);
}

void Modem::promptByte(char c)
{
    if (settings.echo)
        emit(std::string_view(&c, 1));
    if (c == CtrlZ || c == Esc) {
        mode_ = Mode::Command;
        std::string text;
        text.swap(promptText_);
        const bool overflow = promptOverflow_;
        promptOverflow_ = false;
        Context ctx(*this, commands_.at(next_));
        Final result;
        if (overflow && c == CtrlZ)
            result = Final::cmsError(cms::InvalidPduParameter);
        else
            result = promptHandler_(ctx, text, c == Esc);
        promptHandler_ = nullptr;
        completeStep(result, ctx);
        return;
    }
    if (c == '\r' || c == '\n' || c == ' ')
        return;
    if (promptText_.size() >= MaxPromptLength) {
        promptOverflow_ = true;
        return;
    }
    promptText_.push_back(c);
}

// ---------------------------------------------------------------- execution

void Modem::startLine(const std::string& body)
{
    if (faults.truncateNext) {
        faults.truncateNext = false;
        capturing_ = true;
        capture_.clear();
    }
    auto parsed = parseCommandLine(body);
    if (!parsed) {
        busy_ = true;
        finishLine(Final::error());
        return;
    }
    commands_ = std::move(*parsed);
    next_ = 0;
    busy_ = true;
    runNext();
}

void Modem::runNext()
{
    if (next_ >= commands_.size()) {
        finishLine(Final::ok());
        return;
    }
    Context ctx(*this, commands_[next_]);
    completeStep(execute(commands_[next_], ctx), ctx);
}

void Modem::completeStep(Final result, const Context& ctx)
{
    emitInfo(ctx.lines());
    if (result.kind == Final::Kind::Deferred || result.kind == Final::Kind::Prompt)
        return;
    if (result.kind == Final::Kind::Silent) {
        // The fault of a card that swallows a command: no answer, but the
        // card takes the next line normally.
        commands_.clear();
        next_ = 0;
        busy_ = false;
        if (capturing_) {
            capturing_ = false;
            emit(capture_.substr(0, capture_.size() / 2));
        }
        return;
    }
    if (result.failed()) {
        finishLine(result);
        return;
    }
    ++next_;
    runNext();
}

Final Modem::execute(const AtCommand& command, Context& ctx)
{
    for (auto it = faults.rules.begin(); it != faults.rules.end(); ++it) {
        if (it->command != command.name || (it->form && *it->form != command.form))
            continue;
        const Final result = it->result;
        if (it->remaining > 0 && --it->remaining == 0)
            faults.rules.erase(it);
        return result;
    }
    if (const Handler* handler = dispatcher_->find(command.name, command.form))
        return (*handler)(ctx);
    // The test form of a command that takes no parameters answers OK (V.250).
    if (command.form == Form::Test && dispatcher_->knows(command.name))
        return Final::ok();
    return Final::error();
}

void Modem::deferCommand(int ms, Continuation then)
{
    continuation_ = std::move(then);
    schedule(ms, [this] {
        if (!continuation_ || next_ >= commands_.size())
            return;
        auto then = std::move(continuation_);
        continuation_ = nullptr;
        Context ctx(*this, commands_[next_]);
        const Final result = then(ctx);
        completeStep(result, ctx);
    });
}

void Modem::promptCommand(PromptHandler then)
{
    promptHandler_ = std::move(then);
    mode_ = Mode::Prompt;
    promptText_.clear();
    promptOverflow_ = false;
    emit(settings.verbose ? "\r\n> " : "> ");
}

void Modem::finishLine(Final result)
{
    if (!settings.quiet)
        emit(finalText(result));
    commands_.clear();
    next_ = 0;
    busy_ = false;
    if (capturing_) {
        // A cut-off answer: the first half goes out, the rest is lost.
        capturing_ = false;
        const std::string cut = capture_.substr(0, capture_.size() / 2);
        capture_.clear();
        emit(cut);
    }
    auto queued = std::move(queuedUrcs_);
    queuedUrcs_.clear();
    for (const auto& lines : queued)
        emitUrc(lines);
    if (!pendingInput_.empty()) {
        std::string pending;
        pending.swap(pendingInput_);
        input(pending);
    }
}

// ---------------------------------------------------------------- output

void Modem::emit(std::string_view bytes)
{
    if (capturing_) {
        capture_.append(bytes);
        return;
    }
    if (sink && !bytes.empty())
        sink(bytes);
}

void Modem::emitInfo(const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    std::string out;
    if (settings.verbose) {
        out = "\r\n";
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i > 0)
                out += "\r\n";
            out += lines[i];
        }
        out += "\r\n";
    } else {
        for (const auto& line : lines)
            out += line + "\r\n";
    }
    emit(out);
}

void Modem::emitUrc(const std::vector<std::string>& lines)
{
    emitInfo(lines);
}

std::string Modem::finalText(const Final& result) const
{
    std::string text;
    int numeric = 0;
    switch (result.kind) {
    case Final::Kind::Ok:
        text = "OK";
        numeric = 0;
        break;
    case Final::Kind::Cme:
    case Final::Kind::Cms: {
        if (settings.cmee == 0) {
            text = "ERROR";
            numeric = 4;
            break;
        }
        const bool cme = result.kind == Final::Kind::Cme;
        const char* words = cme ? cmeText(result.code) : cmsText(result.code);
        text = cme ? "+CME ERROR: " : "+CMS ERROR: ";
        text += settings.cmee == 2 && words ? std::string(words) : std::to_string(result.code);
        return settings.verbose ? "\r\n" + text + "\r\n" : text + "\r\n";
    }
    default:
        text = "ERROR";
        numeric = 4;
        break;
    }
    if (!settings.verbose)
        return std::to_string(numeric) + "\r";
    return "\r\n" + text + "\r\n";
}

void Modem::urc(std::vector<std::string> lines, UrcKind kind)
{
    if (kind == UrcKind::Message && settings.cnmiMode == 0) {
        // Mode 0 keeps indications in the card until the client asks for them
        // with mode 1 or 2; the oldest go when the buffer is full.
        if (cnmiBuffer_.size() >= MaxBufferedIndications)
            cnmiBuffer_.erase(cnmiBuffer_.begin());
        cnmiBuffer_.push_back(std::move(lines));
        return;
    }
    if (busy_ || mode_ == Mode::Prompt) {
        queuedUrcs_.push_back(std::move(lines));
        return;
    }
    emitUrc(lines);
}

void Modem::cnmiModeChanged()
{
    if (settings.cnmiMode == 0)
        return;
    auto buffered = std::move(cnmiBuffer_);
    cnmiBuffer_.clear();
    if (settings.cnmiBfr == 1)
        return;
    // Sent after the OK of +CNMI (TS 27.005 3.4.1): queue them behind it.
    for (auto& lines : buffered)
        urc(std::move(lines));
}

// ---------------------------------------------------------------- SIM

PinState Modem::pinState() const
{
    const Sim& sim = state.sim;
    if (!sim.present)
        return PinState::NoSim;
    if (sim.pukAttempts <= 0)
        return PinState::SimFailure;
    if (sim.pinAttempts <= 0)
        return PinState::SimPuk;
    if (sim.pinEnabled && !session.pinVerified)
        return PinState::SimPin;
    const NetLock& lock = state.netLock;
    if (lock.supported && lock.enabled) {
        const std::string home = sim.homeNetwork();
        bool allowed = false;
        for (const auto& network : lock.networks)
            allowed = allowed || network == home;
        if (!allowed)
            return lock.attempts > 0 ? PinState::PhNetPin : PinState::PhNetPuk;
    }
    return PinState::Ready;
}

bool Modem::simBusy() const
{
    return Clock::now() < session.simBusyUntil;
}

std::optional<Final> Modem::needSimCme() const
{
    switch (pinState()) {
    case PinState::Ready:
        break;
    case PinState::NoSim:
        return Final::cmeError(cme::SimNotInserted);
    case PinState::SimPin:
        return Final::cmeError(cme::SimPinRequired);
    case PinState::SimPuk:
        return Final::cmeError(cme::SimPukRequired);
    case PinState::PhNetPin:
        return Final::cmeError(cme::NetPinRequired);
    case PinState::PhNetPuk:
        return Final::cmeError(cme::NetPukRequired);
    case PinState::SimFailure:
        return Final::cmeError(cme::SimFailure);
    }
    if (simBusy())
        return Final::cmeError(cme::SimBusy);
    return std::nullopt;
}

std::optional<Final> Modem::needSimCms() const
{
    switch (pinState()) {
    case PinState::Ready:
        break;
    case PinState::NoSim:
        return Final::cmsError(cms::SimNotInserted);
    case PinState::SimPin:
        return Final::cmsError(cms::SimPinRequired);
    case PinState::SimPuk:
        return Final::cmsError(cms::SimPukRequired);
    case PinState::PhNetPin:
    case PinState::PhNetPuk:
        return Final::cmsError(cms::PhSimPinRequired);
    case PinState::SimFailure:
        return Final::cmsError(cms::SimFailure);
    }
    if (simBusy())
        return Final::cmsError(cms::SimBusy);
    return std::nullopt;
}

void Modem::simUnlocked()
{
    session.simBusyUntil = Clock::now() + std::chrono::milliseconds(state.sim.busyMs);
    networkChanged();
}

// ---------------------------------------------------------------- network

bool Modem::actAllowed(int act) const
{
    switch (state.network.ws46) {
    case 12:
        return !isUtran(act);
    case 22:
        return isUtran(act);
    default:
        return true;
    }
}

int Modem::currentAct(const Operator& op) const
{
    // A forced technology (a control command, a manual selection) holds
    // while the operator offers its family, GSM or UTRAN.
    const auto forced = state.network.act;
    if (forced && actAllowed(*forced)) {
        for (const int act : op.acts) {
            if (isUtran(act) == isUtran(*forced))
                return *forced;
        }
    }
    int best = -1;
    for (const int act : op.acts) {
        if (actAllowed(act))
            best = act;
    }
    return best;
}

bool Modem::roaming() const
{
    return state.network.forceRoaming || state.network.registered != state.sim.homeNetwork();
}

Registration Modem::registration() const
{
    Registration r;
    if (session.cfun != 1 || pinState() != PinState::Ready || session.copsMode == 2)
        return r;
    switch (state.network.service) {
    case Service::Searching:
        r.stat = 2;
        return r;
    case Service::None:
        return r;
    case Service::Denied:
        r.stat = 3;
        return r;
    case Service::Unknown:
        r.stat = 4;
        return r;
    case Service::Normal:
        break;
    }
    const Operator* op = state.network.find(state.network.registered);
    const int act = op ? currentAct(*op) : -1;
    if (!op || act < 0) {
        r.stat = 2;
        return r;
    }
    r.stat = roaming() ? 5 : 1;
    r.act = act;
    r.cell = true;
    return r;
}

std::string Modem::registrationLine(bool packet, bool unsolicited) const
{
    const Registration r = registration();
    const int n = packet ? settings.cgreg : settings.creg;
    std::string line = packet ? "+CGREG: " : "+CREG: ";
    if (!unsolicited)
        line += std::to_string(n) + ",";
    line += std::to_string(r.stat);
    if (n == 2 && r.cell) {
        char cell[64];
        if (isUtran(r.act))
            std::snprintf(cell, sizeof cell, ",\"%04X\",\"%08X\",%d", state.network.lac,
                          static_cast<unsigned>(state.network.cellId & 0x0FFFFFFF), r.act);
        else
            std::snprintf(cell, sizeof cell, ",\"%04X\",\"%04X\",%d", state.network.lac,
                          static_cast<unsigned>(state.network.cellId & 0xFFFF), r.act);
        line += cell;
    }
    return line;
}

// Automatic selection: the network the scenario names when it offers an
// allowed radio system, else the first other one that is not forbidden.
void Modem::selectAutomatically()
{
    Network& net = state.network;
    const Operator* preferred = net.find(net.automatic);
    if (preferred && !preferred->forbidden && currentAct(*preferred) >= 0) {
        net.registered = preferred->numeric;
        return;
    }
    for (const Operator& op : net.operators) {
        if (!op.forbidden && currentAct(op) >= 0) {
            net.registered = op.numeric;
            return;
        }
    }
    net.registered.clear();
}

void Modem::networkChanged()
{
    const Registration now = registration();
    const auto report = [&](bool packet, Registration& last) {
        const int n = packet ? settings.cgreg : settings.creg;
        const bool statChanged = now.stat != last.stat;
        const bool cellChanged = now.act != last.act || now.cell != last.cell;
        last = now;
        if ((n == 1 && statChanged) || (n == 2 && (statChanged || cellChanged)))
            urc({registrationLine(packet, true)});
    };
    report(false, lastCs_);
    report(true, lastPs_);
}

}  // namespace virtualcard
