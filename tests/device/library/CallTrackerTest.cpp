// The events the program is told about its calls, derived from the card's
// lists, its lines and the program's own commands; each case a call's story
// step by step.

#include "device/CallTracker.h"
#include "device/MecApi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using calls::CallEvent;
using calls::CardSaid;
using calls::ProgramAction;
using Kind = CallEvent::Kind;
using Events = std::vector<CallEvent>;

// These are the codes of the +CLCC fields. Dir 0 is a call this side made and 1 a call it
// received. Stat runs from 0, active, to 5, waiting.
constexpr int Out = 0;
constexpr int In = 1;
constexpr int Active = 0, Held = 1, Dialling = 2, Alerting = 3, Incoming = 4, Waiting = 5;

// Builds a listed call from only the fields the tracker's stories vary; the rest keep
// at::CurrentCall's defaults.
at::CurrentCall call(int id, int dir, int stat, std::string number = {})
{
    at::CurrentCall c;
    c.id = id;
    c.dir = dir;
    c.stat = stat;
    c.number = std::move(number);
    return c;
}

// Coming carries the caller's number and DialResult the mecDial outcome. Every other kind carries
// zero and no number.
CallEvent coming(std::string number) { return {Kind::Coming, 0, std::move(number)}; }
CallEvent dialResult(int outcome) { return {Kind::DialResult, outcome, {}}; }
const CallEvent released{Kind::Released, 0, {}};
const CallEvent answered{Kind::Answered, 0, {}};
const CallEvent missed{Kind::Missed, 0, {}};
const CallEvent idle{Kind::Idle, 0, {}};

// A Step is one input to the tracker plus the events it must return. input selects the fields
// used: List reads list, Said reads said and number, Begin reads action, and End reads accepted.
// The other fields are ignored.
struct Step {
    enum class Input { List, Said, Begin, End, Lost, Listless } input;
    std::vector<at::CurrentCall> list;
    CardSaid said = CardSaid::Ring;
    std::string number;
    ProgramAction action;
    bool accepted = true;
    Events expected;
};

Step list(std::vector<at::CurrentCall> calls, Events expected = {})
{
    return {Step::Input::List, std::move(calls), {}, {}, {}, true, std::move(expected)};
}
Step said(CardSaid what, Events expected = {}) { return {Step::Input::Said, {}, what, {}, {}, true, std::move(expected)}; }
Step callerId(std::string number, Events expected)
{
    return {Step::Input::Said, {}, CardSaid::CallerId, std::move(number), {}, true, std::move(expected)};
}
Step waiting(std::string number, Events expected)
{
    return {Step::Input::Said, {}, CardSaid::Waiting, std::move(number), {}, true, std::move(expected)};
}
// holdCode is the +CHLD argument: 0, 1 and 2 as the several-calls stories use them, and 12 to
// release call 2 alone. Begin steps always expect no events.
Step begin(ProgramAction::Kind kind, int holdCode = 0)
{
    return {Step::Input::Begin, {}, {}, {}, {kind, holdCode}, true, {}};
}
// Ends the command begun last.
Step end(bool accepted, Events expected = {}) { return {Step::Input::End, {}, {}, {}, {}, accepted, std::move(expected)}; }
// The card went away.
Step lost(Events expected) { return {Step::Input::Lost, {}, {}, {}, {}, true, std::move(expected)}; }
// The tracker learns that the card answers no list. Events held back until then may come out of
// this step.
Step listless(Events expected = {}) { return {Step::Input::Listless, {}, {}, {}, {}, true, std::move(expected)}; }

using A = ProgramAction::Kind;

// With callerIdReports false, the tracker is told the card gives no +CLIP lines, so it cannot wait
// for one after each RING.
struct Story {
    const char* name;
    std::vector<Step> steps;
    bool callerIdReports = true;
};

std::string describe(const Events& events)
{
    // names is indexed by Kind's underlying value, so its order must follow the enum from Coming
    // to Idle. A kind added beyond Idle would read past the array.
    static const char* names[] = {"Coming", "DialResult", "Released", "Answered", "Missed", "Idle"};
    std::string out;
    for (const CallEvent& e : events)
        out += std::string(names[static_cast<int>(e.kind)]) + "(" + std::to_string(e.outcome) + "," + e.number + ") ";
    return out;
}

void tell(const Story& story)
{
    SCOPED_TRACE(story.name);
    // Each story gets a fresh tracker. token keeps what the last begin returned, so every end step
    // closes the command begun most recently.
    calls::CallTracker tracker;
    tracker.setCallerIdReports(story.callerIdReports);
    int token = 0;
    for (std::size_t i = 0; i < story.steps.size(); ++i) {
        const Step& s = story.steps[i];
        Events got;
        switch (s.input) {
        case Step::Input::List:
            got = tracker.listed(s.list);
            break;
        case Step::Input::Said:
            got = tracker.said(s.said, s.number);
            break;
        case Step::Input::Begin:
            token = tracker.begin(s.action);
            break;
        case Step::Input::End:
            got = tracker.end(token, s.accepted);
            break;
        case Step::Input::Lost:
            got = tracker.lost();
            break;
        case Step::Input::Listless:
            got = tracker.becomeListless();
            break;
        }
        // Begin steps leave got empty, and their expected list is empty too.
        EXPECT_EQ(got, s.expected) << "step " << i << ": got " << describe(got) << ", wanted " << describe(s.expected);
    }
}

// A dialled call that the far end answered: call 1, active.
std::vector<Step> answeredDial()
{
    // The dial is accepted, listed as dialling, then listed as active, and the change to stat 0
    // gives the Answered result. Stories that need a conversation going start from here.
    return {begin(A::Dial), end(true), list({call(1, Out, Dialling, "0123")}),
            list({call(1, Out, Active, "0123")}, {dialResult(mecDial::Answered)})};
}

std::vector<Step> then(std::vector<Step> first, std::vector<Step> rest)
{
    // Appends rest to the copy of first, so a story can carry on from answeredDial.
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

TEST(CallTracker, Dialling)
{
    // A line such as BUSY is held until a list shows the dialled call gone, and only then gives
    // the result and idle, even if a list in between still shows the call. A dial that is never
    // listed ends with Ended on the fifth empty list after its accepted end, and the sixth adds
    // nothing. A refused dial, a dial the program aborted, a call present before any dial, and a
    // NO CARRIER with no call all end without events. A refused abort leaves the outcome to be
    // told.
    const Story stories[] = {
        {"answered, then ended by the far end",
         {begin(A::Dial), end(true), list({call(1, Out, Dialling, "0123")}), list({call(1, Out, Alerting, "0123")}),
          list({call(1, Out, Active, "0123")}, {dialResult(mecDial::Answered)}), said(CardSaid::NoCarrier),
          list({}, {released, idle})}},
        {"busy: the line, then the list without the call",
         {begin(A::Dial), end(true), list({call(1, Out, Dialling)}), said(CardSaid::Busy),
          list({}, {dialResult(mecDial::Busy), idle})}},
        {"busy before any list showed the dial",
         {begin(A::Dial), end(true), said(CardSaid::Busy), list({}, {dialResult(mecDial::Busy), idle})}},
        {"no answer", {begin(A::Dial), end(true), list({call(1, Out, Alerting)}), said(CardSaid::NoAnswer),
                       list({}, {dialResult(mecDial::NoAnswer), idle})}},
        {"no dial tone", {begin(A::Dial), end(true), said(CardSaid::NoDialtone), list({}, {dialResult(mecDial::Failed), idle})}},
        {"NO CARRIER before the answer: the far end rejected it",
         {begin(A::Dial), end(true), list({call(1, Out, Alerting)}), said(CardSaid::NoCarrier),
          list({}, {dialResult(mecDial::Ended), idle})}},
        {"the dialled call leaves the list without a word",
         {begin(A::Dial), end(true), list({call(1, Out, Alerting)}), list({}, {dialResult(mecDial::Ended), idle})}},
        {"a line waits for the list that shows the call gone",
         {begin(A::Dial), end(true), list({call(1, Out, Alerting)}), said(CardSaid::Busy), list({call(1, Out, Alerting)}),
          list({}, {dialResult(mecDial::Busy), idle})}},
        {"a dial no list ever shows ends after enough lists",
         {begin(A::Dial), end(true), list({}), list({}), list({}), list({}), list({}, {dialResult(mecDial::Ended), idle}),
          list({})}},
        {"a dial the card refused is no call", {begin(A::Dial), end(false), list({}), said(CardSaid::Busy), list({})}},
        {"a dial given up by the program has no outcome",
         {begin(A::Dial), end(true), list({call(1, Out, Alerting)}), begin(A::AbortDial), end(true), said(CardSaid::NoCarrier),
          list({})}},
        {"a dial given up while another call is held",
         {list({call(1, Out, Held)}), begin(A::Dial), end(true), list({call(1, Out, Held), call(2, Out, Dialling)}),
          begin(A::AbortDial), end(true), list({call(1, Out, Held)}), list({}, {released, idle})}},
        {"an abort the card refused leaves the dial to its outcome",
         {begin(A::Dial), end(true), list({call(1, Out, Alerting)}), begin(A::AbortDial), end(false),
          said(CardSaid::Busy), list({}, {dialResult(mecDial::Busy), idle})}},
        {"a call dialled before the program started ends silently",
         {list({call(1, Out, Alerting)}), list({})}},
        {"NO CARRIER with no call known is a data call's", {said(CardSaid::NoCarrier), list({})}},
    };
    for (const Story& s : stories)
        tell(s);
}

// When the card gives no +CLIP, each RING is told at once: the first with no number, the next with
// the number the list has shown meanwhile. A hang-up the card refused leaves the caller's giving
// up to be told as missed.
TEST(CallTracker, Ringing)
{
    // With caller-ID reports on, a RING alone says nothing and each +CLIP tells Coming once per
    // ring. A RING whose +CLIP never comes is told when a list names the caller, or at the next
    // RING with no number. A ring no list shows is missed after two empty lists. Calls answered or
    // rejected through the program give no answered or missed, while a call turning active without
    // the program gives answered.
    const Story stories[] = {
        {"RING and +CLIP on every ring; the caller gives up",
         {said(CardSaid::Ring), callerId("0123", {coming("0123")}), list({call(1, In, Incoming, "0123")}),
          said(CardSaid::Ring), callerId("0123", {coming("0123")}), list({}, {missed, idle})}},
        {"withheld: +CLIP with no number",
         {said(CardSaid::Ring), callerId("", {coming("")}), list({call(1, In, Incoming)})}},
        {"a card that refused +CLIP=1: each RING at once",
         {said(CardSaid::Ring, {coming("")}), list({call(1, In, Incoming, "0123")}), said(CardSaid::Ring, {coming("0123")})},
         false},
        {"the +CLIP that never came: the list names the caller",
         {said(CardSaid::Ring), list({call(1, In, Incoming, "0123")}, {coming("0123")})}},
        {"the +CLIP that never came: told at the next RING",
         {said(CardSaid::Ring), said(CardSaid::Ring, {coming("")})}},
        {"a ringing call no line announced", {list({call(1, In, Incoming, "0123")}, {coming("0123")})}},
        {"a ring no list shows is missed after two lists",
         {said(CardSaid::Ring), callerId("0123", {coming("0123")}), list({}), list({}, {missed, idle}), list({})}},
        {"answered by the program",
         {said(CardSaid::Ring), callerId("0123", {coming("0123")}), list({call(1, In, Incoming, "0123")}),
          begin(A::Answer), end(true), list({call(1, In, Active, "0123")}), said(CardSaid::NoCarrier),
          list({}, {released, idle})}},
        {"answered by the program before a list showed it",
         {said(CardSaid::Ring), callerId("0123", {coming("0123")}), begin(A::Answer), end(true),
          list({call(1, In, Active, "0123")}), list({}, {released, idle})}},
        {"rung twice and answered before a list showed it",
         {said(CardSaid::Ring), callerId("0123", {coming("0123")}), said(CardSaid::Ring),
          callerId("0123", {coming("0123")}), begin(A::Answer), end(true), list({call(1, In, Active, "0123")}),
          said(CardSaid::NoCarrier), list({}, {released, idle})}},
        {"answered, listed before the answer's end was noted",
         {said(CardSaid::Ring), callerId("0123", {coming("0123")}), begin(A::Answer),
          list({call(1, In, Active, "0123")}), end(true), said(CardSaid::NoCarrier), list({}, {released, idle})}},
        {"answered while the ring's +CLIP was still on its way",
         {said(CardSaid::Ring), begin(A::Answer), callerId("0123", {coming("0123")}), end(true),
          list({call(1, In, Active, "0123")}), said(CardSaid::NoCarrier), list({}, {released, idle})}},
        {"a failed answer: the program gave the call up",
         {list({call(1, In, Incoming)}, {coming("")}), begin(A::Answer), end(true), list({})}},
        {"answered without the program (the card's auto-answer)",
         {said(CardSaid::Ring), callerId("0123", {coming("0123")}), list({call(1, In, Incoming, "0123")}),
          list({call(1, In, Active, "0123")}, {answered})}},
        {"answered elsewhere before a list showed it",
         {said(CardSaid::Ring), callerId("0123", {coming("0123")}), list({call(1, In, Active, "0123")}, {answered})}},
        {"rejected by the program's hang-up",
         {said(CardSaid::Ring), callerId("0123", {coming("0123")}), list({call(1, In, Incoming, "0123")}),
          begin(A::HangUpAll), end(true), said(CardSaid::NoCarrier), list({})}},
        {"rejected before a list showed it",
         {said(CardSaid::Ring), callerId("0123", {coming("0123")}), begin(A::HangUpAll), end(true), list({}), list({})}},
        {"a hang-up the card refused: the caller giving up is a missed call",
         {list({call(1, In, Incoming)}, {coming("")}), begin(A::HangUpAll), end(false), list({}, {missed, idle})}},
    };
    for (const Story& s : stories)
        tell(s);
}

// In the story where +CHLD=0 leaves the waiting call listed five more times, its leaving on the
// sixth list is told as missed. Losing the card tells idle once if a call was going, and nothing
// otherwise.
TEST(CallTracker, SeveralCalls)
{
    // The stories use these +CHLD codes: 2 holds the conversation and takes the waiting call; 0
    // rejects the waiting call or, with none waiting, releases the held one; 1 releases the
    // conversation and takes the waiting call. A release the program asked for is not told, but
    // another call's end is told as released. Idle comes only once the list is empty. A waiting
    // call that leaves, listed or not, is missed without idle.
    const Story stories[] = {
        {"a waiting call taken with +CHLD=2, then both parties hang up",
         then(answeredDial(),
              {waiting("0456", {coming("0456")}), list({call(1, Out, Active, "0123"), call(2, In, Waiting, "0456")}),
               begin(A::Hold, 2), end(true), list({call(1, Out, Held, "0123"), call(2, In, Active, "0456")}),
               list({call(2, In, Active, "0456")}, {released}), list({}, {released, idle})})},
        {"a waiting call rejected with +CHLD=0",
         then(answeredDial(), {waiting("0456", {coming("0456")}),
                               list({call(1, Out, Active, "0123"), call(2, In, Waiting, "0456")}), begin(A::Hold, 0),
                               end(true), list({call(1, Out, Active, "0123")})})},
        {"+CHLD=0 with no call waiting releases the held call",
         {list({call(1, Out, Held), call(2, Out, Active)}), begin(A::Hold, 0), end(true), list({call(2, Out, Active)}),
          list({}, {released, idle})}},
        {"the waiting caller gives up",
         then(answeredDial(), {waiting("0456", {coming("0456")}),
                               list({call(1, Out, Active, "0123"), call(2, In, Waiting, "0456")}),
                               list({call(1, Out, Active, "0123")}, {missed})})},
        {"a waiting call announced by +CCWA and gone before any list",
         then(answeredDial(), {waiting("0456", {coming("0456")}), list({call(1, Out, Active, "0123")}),
                               list({call(1, Out, Active, "0123")}, {missed})})},
        {"+CHLD=1 releases the conversation and takes the waiting call",
         then(answeredDial(), {waiting("0456", {coming("0456")}),
                               list({call(1, Out, Active, "0123"), call(2, In, Waiting, "0456")}), begin(A::Hold, 1),
                               end(true), list({call(2, In, Active, "0456")}), list({}, {released, idle})})},
        {"+CHLD=12 releases call 2 only",
         {list({call(1, Out, Active), call(2, Out, Held)}), begin(A::Hold, 12), end(true), list({call(1, Out, Active)}),
          list({}, {released, idle})}},
        {"a refused +CHLD=12: the held call's end is reported",
         {list({call(1, Out, Active), call(2, Out, Held)}), begin(A::Hold, 12), end(false),
          list({call(1, Out, Active)}, {released})}},
        {"the program's hang-up of all calls",
         {list({call(1, Out, Active), call(2, Out, Held)}), begin(A::HangUpAll), end(true), list({call(2, Out, Held)}),
          list({})}},
        {"a call that came after the program's hang-up is reported",
         then(answeredDial(), {begin(A::HangUpAll), end(true), list({}), said(CardSaid::Ring),
                               callerId("0789", {coming("0789")}), list({call(1, In, Incoming, "0789")}),
                               list({}, {missed, idle})})},
        {"the program's marks end: a later end by the far end is told",
         {list({call(1, Out, Held), call(2, In, Waiting)}, {coming("")}), begin(A::Hold, 0), end(true),
          list({call(1, Out, Held), call(2, In, Waiting)}), list({call(1, Out, Held), call(2, In, Waiting)}),
          list({call(1, Out, Held), call(2, In, Waiting)}), list({call(1, Out, Held), call(2, In, Waiting)}),
          list({call(1, Out, Held), call(2, In, Waiting)}), list({call(1, Out, Held)}, {missed})}},
        {"the card went during a call", then(answeredDial(), {lost({idle}), lost({}), list({})})},
        {"the card went with nothing going on", {lost({})}},
    };
    for (const Story& s : stories)
        tell(s);
}

TEST(CallTracker, ACardThatDoesNotListItsCalls)
{
    // Once the tracker knows the card lists nothing, its lines decide. BUSY gives the result and
    // idle at once, and the connect line gives Answered. NO CARRIER gives released and idle for a
    // conversation, missed and idle for a ringing call, and nothing after the program's own
    // hang-up. Lines seen before the tracker found out come out of becomeListless itself. A
    // connect before the dial's OK is told by that end step, and a connect after an abort is not
    // told.
    const Story stories[] = {
        {"dialled, busy", {listless(), begin(A::Dial), end(true), said(CardSaid::Busy, {dialResult(mecDial::Busy), idle})}},
        {"dialled, answered, ended",
         {listless(), begin(A::Dial), end(true), said(CardSaid::Connected, {dialResult(mecDial::Answered)}),
          said(CardSaid::NoCarrier, {released, idle})}},
        {"the caller gives up",
         {listless(), said(CardSaid::Ring), callerId("0123", {coming("0123")}), said(CardSaid::NoCarrier, {missed, idle})}},
        {"answered and hung up by the program",
         {listless(), said(CardSaid::Ring), callerId("0123", {coming("0123")}), begin(A::Answer), end(true),
          begin(A::HangUpAll), end(true), said(CardSaid::NoCarrier)}},
        {"answered by the program, ended by the far end",
         {listless(), said(CardSaid::Ring), callerId("0123", {coming("0123")}), begin(A::Answer), end(true),
          said(CardSaid::NoCarrier, {released, idle})}},
        {"found out after the card said BUSY",
         {begin(A::Dial), end(true), said(CardSaid::Busy), listless({dialResult(mecDial::Busy), idle})}},
        {"found out while a call rang",
         {said(CardSaid::Ring), callerId("0123", {coming("0123")}), listless(), said(CardSaid::NoCarrier, {missed, idle})}},
        // A connect line is kept until a call stands for the dial.
        {"answered before it was found out",
         {begin(A::Dial), end(true), said(CardSaid::Connected), listless({dialResult(mecDial::Answered)}),
          said(CardSaid::NoCarrier, {released, idle})}},
        {"answered and ended before it was found out",
         {begin(A::Dial), end(true), said(CardSaid::Connected), said(CardSaid::NoCarrier),
          listless({dialResult(mecDial::Answered), released, idle})}},
        {"answered before the dial's own OK",
         {listless(), begin(A::Dial), said(CardSaid::Connected), end(true, {dialResult(mecDial::Answered)}),
          said(CardSaid::NoCarrier, {released, idle})}},
        {"a connect line after the program gave the dial up",
         {begin(A::Dial), end(true), begin(A::AbortDial), end(true), said(CardSaid::Connected), listless()}},
    };
    for (const Story& s : stories)
        tell(s);
}

TEST(CallTracker, DialOutcomes)
{
    // With no final line at all, an ended dial counts as Ended, the same as NO CARRIER; NO
    // DIALTONE is Failed.
    EXPECT_EQ(calls::dialOutcome(std::nullopt), mecDial::Ended);
    EXPECT_EQ(calls::dialOutcome(CardSaid::NoCarrier), mecDial::Ended);
    EXPECT_EQ(calls::dialOutcome(CardSaid::Busy), mecDial::Busy);
    EXPECT_EQ(calls::dialOutcome(CardSaid::NoAnswer), mecDial::NoAnswer);
    EXPECT_EQ(calls::dialOutcome(CardSaid::NoDialtone), mecDial::Failed);
}

TEST(CallTracker, WhenTheListIsWorthReading)
{
    // busy() says whether the list is worth reading. It is false while idle or after a refused
    // dial, and true from a RING, through a listed ringing call, and while a dial is on its way.
    calls::CallTracker tracker;
    EXPECT_FALSE(tracker.busy()) << "nothing is read while idle";
    tracker.said(CardSaid::Ring);
    EXPECT_TRUE(tracker.busy());
    tracker.listed(std::vector{call(1, In, Incoming, "0123")});
    EXPECT_TRUE(tracker.busy());
    tracker.listed(std::vector<at::CurrentCall>{});
    EXPECT_FALSE(tracker.busy()) << "the call is over";

    // begin returns the token that end needs to close this command.
    const int dial = tracker.begin({A::Dial});
    EXPECT_TRUE(tracker.busy()) << "a dial on its way";
    tracker.end(dial, false);
    EXPECT_FALSE(tracker.busy()) << "a refused dial is no call";

    tracker.listed(std::vector{call(1, Out, Held)});
    tracker.end(tracker.begin({A::Dial}), true);
    // An accepted dial is pending, with id 0 until a list shows it, and otherCalls is true because
    // held call 1 was there before it. The list that adds call 3 gives the dial the id of that new
    // call, 3.
    auto state = tracker.dialState();
    EXPECT_TRUE(state.pending);
    EXPECT_EQ(state.id, 0) << "not listed yet";
    EXPECT_TRUE(state.otherCalls);
    tracker.listed(std::vector{call(1, Out, Held), call(3, Out, Dialling)});
    state = tracker.dialState();
    EXPECT_EQ(state.id, 3);
    EXPECT_TRUE(state.otherCalls);
}

} // namespace
