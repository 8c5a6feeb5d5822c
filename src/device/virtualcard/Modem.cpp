#include "device/virtualcard/Modem.h"

#include "device/virtualcard/VoiceLine.h"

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
// URCs kept while a command runs or a text prompt waits; a client that
// never ends its prompt must not make the card keep every one.
constexpr std::size_t MaxQueuedUrcs = 64;

constexpr char CtrlZ = 0x1A;
constexpr char Esc = 0x1B;

}  // namespace

Modem::Modem(CardState initial)
    : state_(std::move(initial)), dispatcher_(std::make_unique<Dispatcher>())
{
    registerGeneral(*dispatcher_);
    registerSim(*dispatcher_);
    registerNetwork(*dispatcher_);
    registerUssd(*dispatcher_);
    registerStk(*dispatcher_);
    registerMessages(*dispatcher_);
    registerSending(*dispatcher_);
    registerPhonebook(*dispatcher_);
    registerVoice(*dispatcher_);
    registerSupplementary(*dispatcher_);
    voice_ = std::make_unique<VoiceLine>(*this);
    powerOn();
}

Modem::~Modem() = default;

// ---------------------------------------------------------------- power

void Modem::powerOn()
{
    powerOff();
    capturing_ = false;
    capture_.clear();
    startSession();
}

void Modem::powerOff()
{
    ++epoch_;
    timers_.clear();
    ussd_ = UssdDialogue{};
    stk_ = StkRun{};
    voice_->powerOff();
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
    if (abandon_) {
        // As a dropped DTR: the dial in progress is given up; nobody hears
        // how it ended.
        auto abandon = std::move(abandon_);
        abandon_ = nullptr;
        Context ctx(*this, commands_.at(next_));
        abandon(ctx);
        busy_ = false;
        commands_.clear();
        next_ = 0;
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
    abandon_ = nullptr;
}

// ---------------------------------------------------------------- timers

Modem::TimerId Modem::schedule(int ms, std::function<void()> fn)
{
    const unsigned epoch = epoch_;
    const TimerId id = nextTimer_++;
    timers_.emplace(Clock::now() + std::chrono::milliseconds(ms),
                    std::pair{id, [this, epoch, fn = std::move(fn)] {
                                  if (epoch == epoch_)
                                      fn();
                              }});
    return id;
}

void Modem::cancel(TimerId id)
{
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        if (it->second.first == id) {
            timers_.erase(it);
            return;
        }
    }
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
        auto fn = std::move(timers_.begin()->second.second);
        timers_.erase(timers_.begin());
        fn();
    }
}

// ---------------------------------------------------------------- input

void Modem::input(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (busy_ && mode_ == Mode::Command && abandon_) {
            // Any character abandons a dial that waits for its outcome
            // (V.250); the character itself is dropped.
            abandonHeld();
            continue;
        }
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
    if (settings_.echo)
        emit(std::string_view(&c, 1));
    const auto cr = static_cast<char>(settings_.sRegisters[3]);
    const auto lf = static_cast<char>(settings_.sRegisters[4]);
    const auto bs = static_cast<char>(settings_.sRegisters[5]);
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
        ++commandLines_;
        noteLine("A/");
        if (lastLine_.empty())
            finishLine(Final::error());
        else
            startLine(lastLine_);
    }
}

void Modem::noteLine(std::string line)
{
    if (recentLines_.size() >= MaxRecentLines)
        recentLines_.pop_front();
    recentLines_.push_back(std::move(line));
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
    ++commandLines_;
    std::string body = text.substr(start + 2);
    noteLine(text.substr(start));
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
    if (faults_.slowMs > 0) {
        busy_ = true;
        schedule(faults_.slowMs, [this, body] { startLine(body); });
        return;
    }
    startLine(body);
}

void Modem::promptByte(char c)
{
    if (settings_.echo)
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
    if (faults_.truncateNext) {
        faults_.truncateNext = false;
        capturing_ = true;
        capture_.clear();
    }
    auto parsed = parseCommandLine(body);
    if (!parsed) {
        busy_ = true;
        finishLine(Final::error());
        return;
    }
    // Some cards take a command line without a command for a mistake.
    if (parsed->empty() && state_.quirks.bareAtAnswersError) {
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
    for (auto it = faults_.rules.begin(); it != faults_.rules.end(); ++it) {
        if (it->command != command.name || (it->form && *it->form != command.form))
            continue;
        const Final result = it->result;
        if (it->remaining > 0 && --it->remaining == 0)
            faults_.rules.erase(it);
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

void Modem::holdCommand(Continuation abandon)
{
    abandon_ = std::move(abandon);
}

void Modem::finishHeld(Final result, const std::vector<std::string>& lines)
{
    if (!abandon_ || next_ >= commands_.size())
        return;
    abandon_ = nullptr;
    Context ctx(*this, commands_[next_]);
    for (const std::string& line : lines)
        ctx.info(line);
    completeStep(result, ctx);
}

void Modem::abandonHeld()
{
    auto abandon = std::move(abandon_);
    abandon_ = nullptr;
    Context ctx(*this, commands_.at(next_));
    const Final result = abandon(ctx);
    completeStep(result, ctx);
}

void Modem::promptCommand(PromptHandler then)
{
    promptHandler_ = std::move(then);
    mode_ = Mode::Prompt;
    promptText_.clear();
    promptOverflow_ = false;
    emit(settings_.verbose ? "\r\n> " : "> ");
}

void Modem::finishLine(Final result)
{
    if (!settings_.quiet)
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
    for (const Urc& urc : queued)
        emitUrc(urc);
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
    if (settings_.verbose) {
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

void Modem::emitUrc(const Urc& urc)
{
    if (urc.result && !settings_.quiet)
        emit(finalText(*urc.result));
    emitInfo(urc.lines);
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
        if (settings_.cmee == 0) {
            text = "ERROR";
            numeric = 4;
            break;
        }
        const bool cme = result.kind == Final::Kind::Cme;
        const char* words = cme ? cmeText(result.code) : cmsText(result.code);
        text = cme ? "+CME ERROR: " : "+CMS ERROR: ";
        text += settings_.cmee == 2 && words ? std::string(words) : std::to_string(result.code);
        return settings_.verbose ? "\r\n" + text + "\r\n" : text + "\r\n";
    }
    case Final::Kind::NoCarrier:
        text = "NO CARRIER";
        numeric = 3;
        break;
    case Final::Kind::Busy:
        text = "BUSY";
        numeric = 7;
        break;
    case Final::Kind::NoAnswer:
        text = "NO ANSWER";
        numeric = 8;
        break;
    case Final::Kind::Ring:
        text = "RING";
        numeric = 2;
        break;
    default:
        text = "ERROR";
        numeric = 4;
        break;
    }
    if (!settings_.verbose)
        return std::to_string(numeric) + "\r";
    return "\r\n" + text + "\r\n";
}

void Modem::urc(std::vector<std::string> lines, UrcKind kind)
{
    if (kind == UrcKind::Message && settings_.cnmiMode == 0) {
        // Mode 0 keeps indications in the card until the client asks for them
        // with mode 1 or 2; the oldest go when the buffer is full.
        if (cnmiBuffer_.size() >= MaxBufferedIndications)
            cnmiBuffer_.erase(cnmiBuffer_.begin());
        cnmiBuffer_.push_back(std::move(lines));
        return;
    }
    queueUrc({std::nullopt, std::move(lines)});
}

void Modem::urcResult(Final result, std::vector<std::string> lines)
{
    queueUrc({result, std::move(lines)});
}

void Modem::queueUrc(Urc urc)
{
    if (busy_ || mode_ == Mode::Prompt) {
        if (queuedUrcs_.size() >= MaxQueuedUrcs)
            queuedUrcs_.erase(queuedUrcs_.begin());
        queuedUrcs_.push_back(std::move(urc));
        return;
    }
    emitUrc(urc);
}

void Modem::cnmiModeChanged()
{
    if (settings_.cnmiMode == 0)
        return;
    auto buffered = std::move(cnmiBuffer_);
    cnmiBuffer_.clear();
    if (settings_.cnmiBfr == 1)
        return;
    // Sent after the OK of +CNMI (TS 27.005 3.4.1): queue them behind it.
    for (auto& lines : buffered)
        urc(std::move(lines));
}

}  // namespace virtualcard
