#pragma once

// The calls of the card's voice side and the rules the network applies to
// them: hold and call waiting (TS 22.083), the multiparty call (TS 22.084),
// as +CLCC lists them and +CHLD changes them. Pure: no line, no clock.
// VoiceLine applies it to the card and says on the port what changed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace virtualcard {

// +CLCC <stat>.
enum class CallStat : int { Active = 0, Held = 1, Dialling = 2, Alerting = 3, Incoming = 4, Waiting = 5 };

struct Call {
    int index = 0;              // +CLCC <idx>, 1..MaxCalls, kept for the call's life
    int dir = 0;                // 0 dialled here, 1 came in
    CallStat stat = CallStat::Active;
    bool multiparty = false;
    std::string number;         // empty: the caller withheld it
    int type = 129;             // 145 international, 129 other, 128 withheld
    bool emergency = false;
    std::uint64_t serial = 0;   // never reused: a timer finds its own call by it
};

// What a call ending on the far side makes the card say on its port. Only
// the end of the call in the foreground is told (NO CARRIER), as cards do:
// the dial in progress, or the last active call. A held call, a party
// leaving a multiparty call that goes on, or a caller giving up end
// silently; the client sees them in +CLCC.
enum class Ending { Silent, NoCarrier };

// A +CHLD code: n 0 to 3; x the call of "1x" and "2x", 0 for none.
struct HoldCode {
    int n = 0;
    int x = 0;
};
// "0", "1", "1x", "2", "2x", "3" with x 1..9 (a call that does not exist
// is the situation's refusal, not the code's); nullopt for anything else:
// explicit call transfer (4) is not offered.
std::optional<HoldCode> parseHoldCode(std::string_view text);

class VoiceCalls {
public:
    static constexpr int MaxCalls = 7;
    static constexpr int MaxConference = 5;   // parties of one multiparty call

    VoiceCalls() = default;
    // A given situation; serials are given where missing.
    explicit VoiceCalls(std::vector<Call> calls);

    const std::vector<Call>& calls() const { return calls_; }   // by index
    bool empty() const { return calls_.empty(); }
    const Call* find(int index) const;
    const Call* bySerial(std::uint64_t serial) const;
    // The call dialled here that has not come about yet (dialling, alerting).
    const Call* dialled() const;
    // The call that came in and is not answered yet (incoming, waiting).
    const Call* ringing() const;
    bool hasActive() const;

    // The client's side; false or nullopt when the situation does not allow
    // it, and then nothing has changed.
    // A new call, whose index comes back. Active calls go on hold first; a
    // second held group, a second dial or a dial over a ringing call is
    // refused.
    std::optional<int> dial(const std::string& number, int type, bool emergency);
    // ATA: the ringing call, unless another call is active (+CHLD takes a
    // waiting call then).
    bool answer();
    void releaseAll();   // ATH, +CHUP
    bool hold(HoldCode code);

    // The far side.
    // A call comes in: it rings when it is alone, else waits when the
    // waiting service is on. nullopt: the caller hears busy.
    std::optional<int> incoming(const std::string& number, int type, bool waitingService);
    bool alert(std::uint64_t serial);       // the dialled call rings at the far end
    bool farAnswer(std::uint64_t serial);   // the far end takes the dialled call
    // The dialled call does not come about: busy, no answer, rejected.
    bool endDialled(std::uint64_t serial);
    // The far end, or the network, ends calls.
    std::optional<Ending> hangUp(int index);   // nullopt: no such call
    Ending hangUpAll(bool keepEmergency);
    bool cancel();   // the caller of the ringing call gives up

private:
    std::vector<Call>::iterator at(int index);
    int freeIndex() const;
    std::size_t count(CallStat stat) const;
    void set(CallStat from, CallStat to);
    // What every change ends with: a multiparty call of one is a single
    // call again, and a waiting call left alone rings as an incoming one.
    void settle();

    std::vector<Call> calls_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace virtualcard
