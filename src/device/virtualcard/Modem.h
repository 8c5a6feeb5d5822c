#pragma once

// The card's AT engine, apart from any transport: bytes in (input), bytes
// out (sink). It assembles command lines the way a V.250 modem does (echo,
// backspace, the "A/" repeat, the "> " text entry of +CMGS/+CMGW), runs
// them through the dispatcher one command at a time, frames the answers and
// sends unsolicited result codes between them. Single-threaded: the owner
// calls input, runTimers and the control operations from one thread.
//
// The line engine is Modem.cpp. What the SIM asks for and how the card
// registers are the pure rules of SimRules and RegistrationRules; the
// members that apply them to this session are in ModemSession.cpp.

#include "device/virtualcard/AtCommand.h"
#include "device/virtualcard/AtResult.h"
#include "device/virtualcard/CardState.h"
#include "device/virtualcard/Charset.h"
#include "device/virtualcard/Dispatcher.h"
#include "device/virtualcard/RegistrationRules.h"
#include "device/virtualcard/SimRules.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace virtualcard {

class VoiceLine;

using Clock = std::chrono::steady_clock;

// Settings a client changes and ATZ / power-up put back.
struct Settings {
    bool echo = true;
    bool verbose = true;     // ATV1
    bool quiet = false;      // ATQ1
    int cmee = 0;
    Charset charset = Charset::Ira;
    int creg = 0;
    int cgreg = 0;
    int copsFormat = 0;
    int cnmiMode = 0;
    int cnmiMt = 0;
    int cnmiBm = 0;
    int cnmiDs = 0;
    int cnmiBfr = 0;
    int csms = 0;
    std::array<std::string, 3> messageStores{"SM", "SM", "SM"};  // +CPMS mem1..mem3
    std::string phonebook = "SM";
    int clip = 0;   // +CLIP: the caller's number after each RING
    int crc = 0;    // +CRC: +CRING: VOICE instead of RING
    int ccwa = 0;   // +CCWA <n>: the waiting call announced
    int cusd = 0;   // +CUSD <n>: the network's USSD answers presented
    std::array<int, 13> sRegisters{0, 0, 43, 13, 10, 8, 2, 50, 2, 6, 14, 95, 50};
};

// What lasts from power-up to power-down.
struct Session {
    int cfun = 1;
    bool pinVerified = false;
    int copsMode = 0;             // 0 automatic, 1 manual, 2 deregistered
    Clock::time_point simBusyUntil{};
    bool ackPending = false;      // +CNMA expected
    bool muted = false;           // +CMUT
};

// A USSD dialogue under way: where in the network's menus it stands.
struct UssdDialogue {
    bool open = false;
    std::vector<std::string> path;  // the code, then each reply, that led here
    std::uint64_t answerTimer = 0;  // the network's answer, scheduled; 0: none
};

// The toolkit session under way: which sub-menus are open, the proactive
// command that waits for the terminal's response, and what the user
// answered (for the tests to see).
struct StkRun {
    static constexpr std::size_t MaxAnswers = 16;
    bool active = false;                 // +CUSATA=1
    std::vector<std::size_t> menuPath;   // indexes of the open sub-menus
    int lastNumber = 0;                  // command numbers run 1..254
    int pendingNumber = 0;               // 0: nothing waits
    int pendingType = 0;
    std::vector<std::string> answers;    // "input <text>", "confirm", "back", "leave", "item <id>"
};

// A message a client sent with +CMGS/+CMSS, as the network received it.
struct OutboxEntry {
    int reference = 0;
    std::string to;
    std::string text;
    std::string serviceCentre;
    std::optional<int> messageClass;
    bool reportRequested = false;
    int partTotal = 0;      // concatenated message: parts, this one's number
    int partSequence = 0;
    int partReference = 0;
    std::string pdu;        // as typed, hex
};

// Faults a test asks for through the control socket.
struct FaultRule {
    std::string command;          // "+CSQ", "D"
    std::optional<Form> form;     // only this form when given
    Final result;                 // Error/Cme/Cms, or Silent for no answer
    int remaining = -1;           // -1: until cleared
};

// A report the card floods its client with (fault flood): each line comes
// as an unsolicited code, between answers.
enum class FloodKind {
    Ring,     // RING
    Clip,     // +CLIP: "<number>",129, a new number each line
    Ccwa,     // +CCWA: "<number>",129,1, a new number each line
    Cusd,     // +CUSD: 0,"flood <n> ....",15, 4000 characters of text each
    Cusatp,   // +CUSATP: "ZZ<n>", hex that is none
};
// The line of a flood's report number n (from 0).
std::string floodLine(FloodKind kind, std::uint64_t n);

struct Flood {
    FloodKind kind = FloodKind::Ring;
    std::uint64_t left = 0;     // lines still to send
    std::uint64_t sent = 0;
    int perSecond = 0;          // 0: as fast as the line takes them
    unsigned generation = 0;    // a new flood or a clear stops the old one's timer
};

struct Faults {
    int slowMs = 0;
    std::vector<FaultRule> rules;
    bool truncateNext = false;
    Flood flood;
};

class Modem {
public:
    explicit Modem(CardState state);
    ~Modem();
    Modem(const Modem&) = delete;
    Modem& operator=(const Modem&) = delete;

    // Transport side.
    std::function<void(std::string_view)> sink;
    void input(std::string_view bytes);
    void powerOn();       // plugged in: a fresh session, settings reset
    void powerOff();      // pulled out: half-typed lines and timers are gone
    void lineDropped();   // the client closed the port: leave a text prompt
    std::optional<Clock::time_point> nextDeadline() const;
    // Bytes straight onto the line, past the framing (line noise).
    void sendRaw(std::string_view bytes) { emit(bytes); }
    void runTimers(Clock::time_point now);
    // fn runs on the card's thread after ms, unless the card is pulled out
    // first or the timer is cancelled (a timer that has run or gone is
    // cancelled quietly).
    using TimerId = std::uint64_t;
    TimerId schedule(int ms, std::function<void()> fn);
    void cancel(TimerId id);

    // Command lines taken since the card started, across replugs: each line
    // with the AT prefix and each "A/" repeat, however many commands it holds;
    // noise without the prefix and the text typed at a "> " prompt are none.
    std::uint64_t commandLines() const { return commandLines_; }
    // The latest of those lines as taken ("AT+CFUN?", "A/"), oldest first,
    // for a test to see what a client asked and how often.
    static constexpr std::size_t MaxRecentLines = 256;
    const std::deque<std::string>& recentLines() const { return recentLines_; }
    void clearRecentLines() { recentLines_.clear(); }

    // The card behind the line: what a scenario loads and commands change.
    CardState& card() { return state_; }
    const CardState& card() const { return state_; }
    // The USSD dialogue; power-up ends it.
    UssdDialogue& ussd() { return ussd_; }
    const UssdDialogue& ussd() const { return ussd_; }
    // The toolkit session; power-up ends it.
    StkRun& stk() { return stk_; }
    const StkRun& stk() const { return stk_; }
    // The client's settings; ATZ and power-up put them back.
    Settings& settings() { return settings_; }
    const Settings& settings() const { return settings_; }

    // Session.
    int functionality() const { return session_.cfun; }
    // +CFUN; a restart puts settings and session back, the operator
    // selection mode stays.
    void setFunctionality(int fun, bool restart);
    int copsMode() const { return session_.copsMode; }
    void setCopsMode(int mode) { session_.copsMode = mode; }
    // +CNMA: whether a directly routed message waited for it.
    bool acknowledge();

    // SIM.
    PinState pinState() const { return simPinState(state_, session_.pinVerified); }
    bool simBusy() const { return Clock::now() < session_.simBusyUntil; }
    // The error for a command that needs the SIM unlocked, or nullopt.
    std::optional<Final> needSimCme() const { return simCmeError(pinState(), simBusy()); }
    std::optional<Final> needSimCms() const { return simCmsError(pinState(), simBusy()); }
    void pinVerified() { session_.pinVerified = true; }
    void simUnlocked();   // PIN, PUK or control key accepted: the SIM loads its files

    // Network.
    Registration registration() const;
    std::string registrationLine(bool packet, bool unsolicited) const;
    void networkChanged();   // sends +CREG/+CGREG for what changed

    // What the network received from the client (+CMGS, +CMSS); the oldest
    // go beyond MaxOutbox, one round of message references.
    static constexpr std::size_t MaxOutbox = 256;
    void recordSent(OutboxEntry entry);
    const std::vector<OutboxEntry>& outbox() const { return outbox_; }
    void clearOutbox() { outbox_.clear(); }

    // Faults a test asks for. addFaultRule is false when MaxFaultRules are
    // set already.
    static constexpr std::size_t MaxFaultRules = 64;
    void setSlowAnswers(int ms) { faults_.slowMs = ms; }
    void cutNextAnswer() { faults_.truncateNext = true; }
    bool addFaultRule(FaultRule rule);
    void clearFaults();
    // `count` lines of the kind, `perSecond` a second (0: as fast as the
    // line takes them); a flood under way is replaced.
    void startFlood(FloodKind kind, std::uint64_t count, int perSecond);
    // Bytes the transport holds for the client still: a flood waits while
    // they pile up, so that it costs the card no memory.
    std::function<std::size_t()> backlog;

    // Unsolicited results. Message indications obey +CNMI <mode>.
    enum class UrcKind { Plain, Message };
    void urc(std::vector<std::string> lines, UrcKind kind = UrcKind::Plain);
    // A result code sent unsolicited (RING, NO CARRIER, BUSY), in the form
    // ATV and ATQ ask for, with lines after it (+CLIP).
    void urcResult(Final result, std::vector<std::string> lines = {});
    void cnmiModeChanged();

    // The voice calls and what they do in time.
    VoiceLine& voice() { return *voice_; }
    const VoiceLine& voice() const { return *voice_; }
    bool muted() const { return session_.muted; }
    void setMuted(bool muted) { session_.muted = muted; }

    // Used by Context.
    void deferCommand(int ms, Continuation then);
    void promptCommand(PromptHandler then);
    // A command whose result comes with finishHeld; any byte from the client
    // meanwhile abandons it (V.250) and abandon gives the result instead.
    // The lines go before the result, as intermediate results (+COLP).
    void holdCommand(Continuation abandon);
    bool holdingCommand() const { return static_cast<bool>(abandon_); }
    void finishHeld(Final result, const std::vector<std::string>& lines = {});

    // Control: delivers an incoming SMS-DELIVER (service-centre address +
    // TPDU). Returns what happened in words ("stored SM 3", "+CMT").
    std::string deliver(const std::vector<std::uint8_t>& pdu, std::size_t tpduLength,
                        std::optional<int> messageClass, std::string* error);
    std::string deliverReport(const std::vector<std::uint8_t>& pdu, std::size_t tpduLength,
                              std::string* error);

private:
    enum class Mode { Command, Prompt };
    // An unsolicited code waiting for the end of a command: a result code
    // and, or, lines.
    struct Urc {
        std::optional<Final> result;
        std::vector<std::string> lines;
    };

    void commandByte(char c);
    void promptByte(char c);
    void endOfLine();
    void startLine(const std::string& body);
    void runNext();
    Final execute(const AtCommand& command, Context& ctx);
    void completeStep(Final result, const Context& ctx);
    void finishLine(Final result);
    void emit(std::string_view bytes);
    void emitInfo(const std::vector<std::string>& lines);
    void emitUrc(const Urc& urc);
    void queueUrc(Urc urc);
    void abandonHeld();
    void floodStep(unsigned generation);
    std::string finalText(const Final& result) const;
    void resetInput();
    void startSession();   // settings and session as at power-up

    CardState state_;
    Settings settings_;
    Session session_;
    UssdDialogue ussd_;
    StkRun stk_;
    Faults faults_;
    std::vector<OutboxEntry> outbox_;
    std::unique_ptr<Dispatcher> dispatcher_;
    Mode mode_ = Mode::Command;
    std::string line_;
    bool overflow_ = false;
    std::string lastLine_;
    std::uint64_t commandLines_ = 0;
    std::deque<std::string> recentLines_;
    void noteLine(std::string line);
    std::vector<AtCommand> commands_;
    std::size_t next_ = 0;
    bool busy_ = false;
    std::string pendingInput_;
    std::string promptText_;
    bool promptOverflow_ = false;
    Continuation continuation_;
    PromptHandler promptHandler_;
    Continuation abandon_;
    std::vector<Urc> queuedUrcs_;   // while a command runs
    std::vector<std::vector<std::string>> cnmiBuffer_;   // +CNMI mode 0
    bool capturing_ = false;
    std::string capture_;
    std::multimap<Clock::time_point, std::pair<TimerId, std::function<void()>>> timers_;
    TimerId nextTimer_ = 1;
    unsigned epoch_ = 0;
    Registration lastCs_;
    Registration lastPs_;
    std::unique_ptr<VoiceLine> voice_;
};

}  // namespace virtualcard
