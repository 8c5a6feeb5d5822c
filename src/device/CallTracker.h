#pragma once

// What the card's calls did, from what the library sees of them: the call
// list read from the card (+CLCC), the lines the card sends by itself (RING,
// +CLIP, +CCWA, NO CARRIER, BUSY, ...) and the program's own call commands.
// Each input gives the events the program is to be told. Pure: no I/O, no
// clock, no threads; the caller serialises the calls.
//
// The events (CallReports delivers them):
// - Coming: a ringing or waiting call, with its number; on every ring.
// - DialResult: the call of MEC_Dial answered (Answered), or gone before
//   that: BUSY -> Busy, NO ANSWER -> NoAnswer, NO DIALTONE -> Failed,
//   NO CARRIER or nothing said -> Ended.
// - Released: a connected call ended, not by the program.
// - Answered: an incoming call connected without the program answering it.
// - Missed: a ringing or waiting call gone before it was answered.
// - Idle: every call is over; after the events of the calls that ended,
//   when at least one of them ended by the far end or the network.
// What the program's own commands cause (a hang-up, an answer, a hold
// command) is not reported back to it: it knows.

#include "device/at/ParseCalls.h"

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calls {

enum class CardSaid { Ring, CallerId, Waiting, NoCarrier, Busy, NoAnswer, NoDialtone, Connected };

struct CallEvent {
    enum class Kind { Coming, DialResult, Released, Answered, Missed, Idle };
    Kind kind = Kind::Idle;
    int outcome = 0;      // DialResult: a mecDial value
    std::string number;   // Coming
    bool operator==(const CallEvent&) const = default;
};

// A call command of the program, told to the tracker before it is sent.
struct ProgramAction {
    enum class Kind { Dial, Answer, HangUpAll, AbortDial, Hold };
    Kind kind = Kind::Dial;
    int holdCode = 0;     // Hold: the MEC_SendCHLDCommand code (0..3, 10 + id, 20 + id)
};

// A ring whose call no list shows is taken as gone after this many lists.
constexpr int kUnlistedRingLists = 2;
// A dial that no list shows, and of which the card said nothing, is taken as
// ended after this many lists.
constexpr int kUnlistedDialLists = 5;
// What a program's command marked as its own stays so for this many lists
// at most after the card took the command.
constexpr int kMarkLists = 5;

class CallTracker {
public:
    // The card turned out not to list its calls: its lines and the
    // program's commands stand in for the list from now on. What they said
    // so far takes effect.
    std::vector<CallEvent> becomeListless();
    bool listless() const { return listless_; }
    // Whether the card sends +CLIP after each RING: a RING then waits for
    // its +CLIP, which names the caller.
    void setCallerIdReports(bool on) { callerIdReports_ = on; }

    // A new list from the card: voice calls, as calls::voiceCalls gives them.
    std::vector<CallEvent> listed(std::span<const at::CurrentCall> calls);
    // A line of the card. Number: of CallerId and Waiting, as
    // calls::callerNumber gives it.
    std::vector<CallEvent> said(CardSaid what, const std::string& number = {});
    // The program's command, before it is sent; end() with whether the card
    // took it. The token names it.
    int begin(const ProgramAction& action);
    std::vector<CallEvent> end(int token, bool accepted);
    // The card is gone: Idle when a call was known; then all forgotten.
    std::vector<CallEvent> lost();
    // A new session: all forgotten, nothing reported; the card lists its
    // calls until it turns out otherwise.
    void reset();

    // A call exists or is on its way: the list is worth reading.
    bool busy() const;
    // A card line waits for a list to say which call it meant.
    bool causePending() const { return cause_.has_value(); }
    struct DialState {
        bool pending = false;
        int id = 0;            // the dialled call's id once listed, else 0
        bool otherCalls = false;
    };
    DialState dialState() const;

private:
    struct Mark {
        int token = 0;         // 0: not the program's
        int listsLeft = -1;    // -1 while its command runs
        bool untilConnected = false;  // an answer: the mark ends when the call connects
    };
    struct Tracked {
        at::CurrentCall call;
        bool connected = false;
        Mark mark;
    };
    struct Dial {
        int token = 0;
        bool confirmed = false;
        int id = 0;
        int unlisted = 0;
        Mark mark;             // a hang-up or abort that ends it
        // A connect line came while no call of a listless card stood for
        // the dial: it is answered once one does.
        bool connectSaid = false;
    };
    struct Announced {         // a ring told to the program that no list shows yet
        std::string number;
        bool waiting = false;
        int unlisted = 0;
        Mark mark;
    };

    std::vector<CallEvent> diff(std::vector<at::CurrentCall> now);
    std::vector<at::CurrentCall> currentList() const;
    void markFor(const ProgramAction& action, int token);
    void forEachMark(const std::function<void(Mark&)>& f);
    const at::CurrentCall* ringing(std::span<const at::CurrentCall> calls) const;
    std::string ringNumber() const;
    void announce(const std::string& number, bool waiting);
    void materialize();
    std::vector<at::CurrentCall> endedBy(CardSaid what) const;
    // A listless card's call for the confirmed dial, and what a connect
    // line said before it.
    std::vector<CallEvent> standForDial();
    std::vector<CallEvent> dialConnected();
    std::vector<at::CurrentCall> afterAction(const ProgramAction& action, int token) const;

    std::map<int, Tracked> calls_;
    std::optional<Dial> dial_;
    std::optional<Announced> announced_;
    std::optional<CardSaid> cause_;
    std::map<int, ProgramAction> running_;
    bool ringPending_ = false;
    bool listless_ = false;
    bool callerIdReports_ = true;
    int nextToken_ = 1;
    int nextSynthetic_ = -1;   // ids of the calls a listless card's lines stand for
};

// The dial outcome (mecDial) for a line that ended a dial; nullopt: Ended.
int dialOutcome(std::optional<CardSaid> cause);

} // namespace calls
