// The two buttons by situation, their question boxes and choice dialogs,
// the hold services (+CHLD) with the situation each one leads to, and the
// call ids learnt from the card's call list.

#include "calls/CallSituationMachine.h"

#include "business/CardState.h"
#include "calls/CallLog.h"
#include "device/MecApi.h"

#include <algorithm>
#include <cstring>

namespace {
using S = CallSituation;

// The card names its calls 1 to 9 in +CHLD=1x and 2x.
bool usableCallId(int id)
{
    // Only single-digit ids keep 10 + id and 20 + id inside the 11–19 and 21–29 ranges that
    // applyHold reads back, so any other id is treated as no id.
    return id >= 1 && id <= 9;
}
} // namespace

void CallSituationMachine::DialAction()
{
    // When a step waits for the card, pressNow queues this same method to run again later and
    // returns false, so the rest runs only when nothing waits.
    if (!pressNow("the Dial button", [this] { DialAction(); }))
        return;
    if (stopsRingingFirst(situation_))
        host_.stopRinging();
    // A paused DTMF suffix takes the press before any situation is looked at, so Dial resumes the
    // digits even during a conference or a waiting call.
    if (dial_.paused && dial_.sendingEnabled) {
        host_.continueDtmfSuffix();
        return;
    }
    switch (situation_) {
    case S::Idle:
        beginStep(Step::Dial);
        // endStep clears the step and runs the presses and events that queued behind it, so every
        // branch that begins a step must reach endStep.
        placeCall(host_.numberFieldText(), [this] { endStep(); });
        break;
    case S::Incoming:
    case S::HeldIncoming:
    case S::ConferenceHeldIncoming:
        beginStep(Step::Answer);
        answer([this] { endStep(); });
        break;
    case S::ActiveWaiting:
    // With a call waiting, Dial offers a choice of hold services rather than acting at once.
    case S::ConferenceWaiting: runMenu(dialMenu(situation_)); break;
    case S::Held:
    case S::ConferenceHeld:
        beginStep(Step::Dial);
        placeFurtherCall(host_.numberFieldText(), [this] { endStep(); });
        break;
    case S::HeldActive:
        // Code 3 joins the held and the active call: applyHold puts current into memberA and held
        // into memberB and moves to Conference.
        confirm(host_.text("CALL_MSG_STR_QUERY_MULTIPARTY"), [this] { sendHoldCommand(3); });
        break;
    case S::HeldActiveWaiting:
        // Code 1 releases the active call and takes the waiting one: HeldActiveWaiting becomes
        // HeldActive.
        confirm(host_.text("CALL_MSG_STR_QUERY_DAIL_HANGUP"), [this] { sendHoldCommand(1); });
        break;
    default: break;
    }
}

void CallSituationMachine::HangupAction()
{
    // This check comes before pressNow, which would queue the press and then drop it, since the
    // dial or answer it targets changes the situation shown.
    if (!choosing_ && (step_ == Step::Dial || step_ == Step::Answer)) {
        keepHangup();
        return;
    }
    if (!pressNow("the hang-up button", [this] { HangupAction(); }))
        return;
    // Idle has no call to end, so the button only empties the number field.
    if (situation_ == S::Idle) {
        host_.setNumberFieldText(QString());
        return;
    }
    if (stopsRingingFirst(situation_))
        host_.stopRinging();
    switch (situation_) {
    case S::Dialling:
    case S::HeldDialling:
    case S::ConferenceHeldDialling:
        beginStep(Step::Abort);
        abortDialling([this] { endStep(); });
        break;
    case S::Incoming:
    case S::Active: hangUpAllStep(); break;
    case S::Held:
        // Events come while the question is up: a step may have begun meanwhile.
        confirm(host_.text("CALL_MSG_STR_HANGUP_HOLD_CALL") + QLatin1Char('?'), [this] {
            // If a step now waits, pressNow queues hangUpAllStep itself, so the direct call below
            // runs only when nothing waits.
            if (pressNow("the hang-up button", [this] { hangUpAllStep(); }))
                hangUpAllStep();
        });
        break;
    // Every other situation with more than one call lets the user pick which call to end.
    default: runMenu(hangupMenu(situation_)); break;
    }
}

void CallSituationMachine::HangupMember(int position)
{
    // Position 0 maps to member A and any other value to member B; out-of-range positions are
    // rejected on the next line before member is used.
    const CallRole member = position == 0 ? RoleMemberA : RoleMemberB;
    if ((situation_ != S::Conference && situation_ != S::HeldConferenceActive) || position < 0 || position > 1)
        return;
    if (!pressNow("a member's release", [this, position] { HangupMember(position); }))
        return;
    // Step::Hold makes presses and call events wait until the card answers the +CHLD.
    beginStep(Step::Hold);
    releaseByCallId(member, [this] { endStep(); });
}

void CallSituationMachine::PrivateWithMember(int position)
{
    if (situation_ != S::Conference || position < 0 || position > 1)
        return;
    if (!pressNow("a private call", [this, position] { PrivateWithMember(position); }))
        return;
    beginStep(Step::Hold);
    callIdOf(position == 0 ? RoleMemberA : RoleMemberB, [this](int id) {
        // Code 20 + id keeps only that member active: id 2 gives 22. An unknown id gives -1, which
        // holdCommand refuses with a warning while still ending the step.
        holdCommand(id > 0 ? 20 + id : -1, [this] { endStep(); });
    });
}

// A box answered after a call event showed another situation is stale.
void CallSituationMachine::confirm(const QString& question, Then confirmed)
{
    // shows_ is captured when the box opens, so a yes given after another situation was shown does
    // nothing.
    host_.ask(question, [this, before = shows_, confirmed = std::move(confirmed)](bool yes) {
        if (yes && shows_ == before)
            confirmed();
    });
}

// The choice comes later; call events may come first and make it stale.
void CallSituationMachine::runMenu(const std::vector<CallMenuItem>& items)
{
    if (items.empty())
        return;
    QStringList texts;
    for (const CallMenuItem& item : items)
        texts << host_.text(item.key);
    // Both flags are set before the dialog opens: choosing_ makes pressNow refuse other presses,
    // and a set answerIgnored_ makes the answer below be dropped.
    answerIgnored_ = false;
    choosing_ = true;
    host_.choose(texts, [this, items, before = shows_](int chosen) {
        // choosing_ is cleared before pressNow is called, because pressNow refuses every press
        // while it is set.
        choosing_ = false;
        if (answerIgnored_ || shows_ != before || chosen < 0 || chosen >= static_cast<int>(items.size()))
            return;
        // The item is copied so the queued lambda keeps its own copy after this callback returns.
        const CallMenuItem item = items[static_cast<std::size_t>(chosen)];
        if (pressNow("the choice", [this, item] { menuChosen(item); }))
            menuChosen(item);
    });
}

void CallSituationMachine::menuChosen(const CallMenuItem& item)
{
    switch (item.action) {
    case CallMenuItem::Hold: sendHoldCommand(item.code); break;
    case CallMenuItem::ReleaseCall:
        beginStep(Step::Hold);
        releaseByCallId(item.role, [this] { endStep(); });
        break;
    case CallMenuItem::HangUpAll: hangUpAllStep(); break;
    }
}

// The call id of the role's call, asked for once more when it has none;
// -1 when the card cannot name the call: the code is then refused, since a
// made-up id would name some other call.
void CallSituationMachine::callIdOf(CallRole role, std::function<void(int)> then)
{
    // An empty role holds -1, which inUse rejects, so the caller gets -1 at once.
    const int slot = slots_.roles.of(role);
    if (!slots_.inUse(slot)) {
        then(-1);
        return;
    }
    // give reads the id when it runs, so after learnCallIds it sees any id just learned; if it is
    // still unusable the caller gets -1.
    auto give = [this, slot, then] {
        const int id = slots_.at(slot).callId;
        then(usableCallId(id) ? id : -1);
    };
    // The call list is read at most once per request; a second failure gives -1 rather than
    // retrying.
    if (usableCallId(slots_.at(slot).callId))
        give();
    else
        learnCallIds(give);
}

// +CHLD=1x for the role's call.
void CallSituationMachine::releaseByCallId(CallRole role, Then then)
{
    // For example, id 4 gives +CHLD=14; -1 stays -1 and is refused.
    callIdOf(role, [this, then](int id) { holdCommand(id > 0 ? 10 + id : -1, then); });
}

void CallSituationMachine::sendHoldCommand(int code)
{
    // The press queues again with the same code when a step waits.
    if (!pressNow("a hold service", [this, code] { sendHoldCommand(code); }))
        return;
    beginStep(Step::Hold);
    holdCommand(code, [this] { endStep(); });
}

void CallSituationMachine::holdCommand(int code, Then then)
{
    // Ringing stops for every hold service, even one refused below.
    host_.stopRinging();
    // A refused code still calls then, so the step begun by the caller ends.
    if (code < 0) {
        host_.warn("PUB_MSG_STR_Fail", 2);
        then();
        return;
    }
    // A non-zero result leaves situation and roles as they were and only warns.
    library_.sendChld(code, [this, code, then](MecCode result) {
        if (result != 0) {
            host_.warn("PUB_MSG_STR_Fail", 2);
            then();
            return;
        }
        // Codes 1 and 2 can move a waiting call into the current role; that call may not yet carry
        // an id, so the card's call list is read before the step ends.
        applyHold(code);
        show(situation_);
        if (code == 1 || code == 2)
            learnCallIds(then);
        else
            then();
    });
}

// The situation after the network accepted a hold service.
void CallSituationMachine::applyHold(int code)
{
    // r refers to slots_.roles, so every change below updates the slots' roles directly.
    CallRoles& r = slots_.roles;
    // 11–19 releases one call by id: code 13 looks for the slot carrying id 3.
    if (code >= 11 && code <= 19) {
        const int x = slots_.withCallId(code - 10);
        // A code that names no slot, or a call with no place in the situation, is only logged; the
        // situation stays.
        if (x < 0 || !releaseOne(x))
            qCWarning(callsLog) << "+CHLD" << code << "names no call of" << situationName(situation_);
        return;
    }
    if (code >= 21 && code <= 29) {
        // 21–29 keeps one conference member active and holds the other, only from Conference or
        // ConferenceWaiting.
        const int x = slots_.withCallId(code - 20);
        const bool member = x >= 0 && (x == r.memberA || x == r.memberB);
        if (!member || (situation_ != S::Conference && situation_ != S::ConferenceWaiting)) {
            qCWarning(callsLog) << "+CHLD" << code << "names no member of" << situationName(situation_);
            return;
        }
        // With memberA in slot 0 and memberB in slot 2, naming slot 2 gives held 0 and current 2.
        r.held = x == r.memberA ? r.memberB : r.memberA;
        r.current = x;
        setSituation(situation_ == S::Conference ? S::HeldActive : S::HeldActiveWaiting);
        return;
    }
    // The waiting call becomes the current one.
    auto takeWaiting = [&] {
        r.current = r.incoming;
        r.incoming = -1;
        connect(r.current, mecCall::Received);
    };
    const CallSituation s = situation_;
    switch (code) {
    // Code 0 releases the held call in HeldActive and otherwise the waiting call; any other
    // situation is left unchanged.
    case 0:
        if (s == S::HeldActive) {
            release(r.held);
            setSituation(S::Active);
        } else if (s == S::ConferenceHeldIncoming) {
            release(r.incoming);  // with the kind it has: missed
            setSituation(S::ConferenceHeld);
        } else if (s == S::ActiveWaiting || s == S::HeldIncoming || s == S::HeldActiveWaiting
                   || s == S::ConferenceWaiting) {
            releaseAsReceived(r.incoming);
            r.incoming = -1;
            // The waiting call's removal maps each situation to the same one without it: for
            // example, HeldActiveWaiting becomes HeldActive.
            setSituation(s == S::ActiveWaiting ? S::Active
                    : s == S::HeldIncoming     ? S::Held
                    : s == S::HeldActiveWaiting ? S::HeldActive
                                                : S::Conference);
        }
        break;
    // Code 1 releases the active call, or the active conference, and brings forward the waiting
    // call or else the held one.
    case 1:
        if (s == S::ActiveWaiting || s == S::HeldActiveWaiting) {
            release(r.current);
            takeWaiting();
            setSituation(s == S::ActiveWaiting ? S::Active : S::HeldActive);
        } else if (s == S::HeldActive) {
            release(r.current);
            r.current = r.held;
            setSituation(S::Active);
        } else if (s == S::ConferenceWaiting) {
            releaseConference();
            takeWaiting();
            setSituation(S::Active);
        } else if (s == S::ConferenceHeldActive) {
            release(r.current);
            setSituation(S::Conference);
        } else if (s == S::HeldConferenceActive) {
            releaseConference();
            r.current = r.held;
            setSituation(S::Active);
        }
        break;
    // Code 2 swaps active and held, or holds the active call and answers the waiting one.
    case 2:
        if (s == S::Active) {
            r.held = r.current;
            setSituation(S::Held);
        } else if (s == S::ActiveWaiting) {
            r.held = r.current;
            takeWaiting();
            setSituation(S::HeldActive);
        } else if (s == S::Held) {
            r.current = r.held;
            setSituation(S::Active);
        } else if (s == S::HeldActive) {
            // Both calls stay, so the situation keeps its name while the roles trade places.
            std::swap(r.current, r.held);
        } else if (s == S::Conference) {
            setSituation(S::ConferenceHeld);
        } else if (s == S::ConferenceWaiting) {
            takeWaiting();
            setSituation(S::ConferenceHeldActive);
        } else if (s == S::ConferenceHeldActive) {
            r.held = r.current;
            setSituation(S::HeldConferenceActive);
        } else if (s == S::HeldConferenceActive) {
            r.current = r.held;
            setSituation(S::ConferenceHeldActive);
        } else if (s == S::ConferenceHeld) {
            setSituation(S::Conference);
        }
        break;
    // Code 3 joins the held and active calls into a conference of two members.
    case 3:
        if (s == S::HeldActive || s == S::HeldActiveWaiting) {
            r.memberA = r.current;
            r.memberB = r.held;
            setSituation(s == S::HeldActive ? S::Conference : S::ConferenceWaiting);
        }
        break;
    // Codes not handled here change nothing.
    default: break;
    }
}

// One call is gone, by the network or by +CHLD=1x: the situation without
// it. False when the call has no place in the situation.
bool CallSituationMachine::releaseOne(int slot)
{
    CallRoles& r = slots_.roles;
    // roleOf gives 0 when no call role names the slot.
    const std::uint8_t role = r.roleOf(slot);
    // A slot still in use that no role names is released without touching the situation, and this
    // counts as success.
    if (!role && slots_.inUse(slot)) {
        release(slot);  // a call no role names any more: only its record is left
        return true;
    }
    const bool member = role == RoleMemberA || role == RoleMemberB;
    // If the released call is member A, the other is member B; otherwise it is member A.
    const int other = role == RoleMemberA ? r.memberB : r.memberA;
    int* otherBecomes = nullptr;
    std::optional<CallSituation> next;
    // Each table entry below sets next only when the released call has the wanted role, so at most
    // one entry per situation applies.
    auto when = [&](std::uint8_t wanted, CallSituation to) {
        if (role == wanted)
            next = to;
    };
    // When a member leaves a conference of two, the remaining member moves into otherRole, which
    // is current or held.
    auto whenMember = [&](CallSituation to, int& otherRole) {
        if (member) {
            next = to;
            otherBecomes = &otherRole;
        }
    };
    // For example, in ActiveWaiting, releasing current leaves Incoming and releasing incoming
    // leaves Active.
    switch (situation_) {
    case S::Idle: break;
    case S::Dialling: when(RoleCurrent, S::Idle); break;
    case S::Incoming: when(RoleIncoming, S::Idle); break;
    case S::Active: when(RoleCurrent, S::Idle); break;
    case S::ActiveWaiting:
        when(RoleCurrent, S::Incoming);
        when(RoleIncoming, S::Active);
        break;
    case S::Held: when(RoleHeld, S::Idle); break;
    case S::HeldDialling:
        when(RoleHeld, S::Dialling);
        when(RoleCurrent, S::Held);
        break;
    case S::HeldIncoming:
        when(RoleHeld, S::Incoming);
        when(RoleIncoming, S::Held);
        break;
    case S::HeldActive:
        when(RoleHeld, S::Active);
        when(RoleCurrent, S::Held);
        break;
    case S::HeldActiveWaiting:
        when(RoleHeld, S::ActiveWaiting);
        when(RoleCurrent, S::HeldIncoming);
        when(RoleIncoming, S::HeldActive);
        break;
    case S::Conference: whenMember(S::Active, r.current); break;
    case S::ConferenceWaiting:
        whenMember(S::ActiveWaiting, r.current);
        when(RoleIncoming, S::Conference);
        break;
    case S::ConferenceHeldActive:
        when(RoleCurrent, S::ConferenceHeld);
        whenMember(S::HeldActive, r.held);
        break;
    case S::HeldConferenceActive:
        when(RoleHeld, S::Conference);
        whenMember(S::HeldActive, r.current);
        break;
    case S::ConferenceHeld: whenMember(S::Held, r.held); break;
    case S::ConferenceHeldDialling:
        when(RoleCurrent, S::ConferenceHeld);
        whenMember(S::HeldDialling, r.held);
        break;
    case S::ConferenceHeldIncoming:
        when(RoleIncoming, S::ConferenceHeld);
        whenMember(S::HeldIncoming, r.held);
        break;
    }
    // If the role has no place in the situation, nothing is released or changed.
    if (!next)
        return false;
    // Losing the current call drops any pending DTMF suffix and, while dialling, stops the dial
    // timer.
    if (role == RoleCurrent) {
        dropSuffix();
        if (isDialling(situation_))
            tmrDial.stop();
    }
    release(slot);
    r.of(static_cast<CallRole>(role)) = -1;
    if (member) {
        // Both member indexes are cleared before the survivor is stored, so no conference remains.
        // For example, in ConferenceHeld with members in slots 0 and 2, releasing 0 sets held to 2
        // and moves to Held.
        r.memberA = r.memberB = -1;
        *otherBecomes = other;
    }
    setSituation(*next);
    return true;
}

// The card's call list gives the ids of calls that have none yet: the
// last slot without an id takes the id of the last listed call that no
// slot carries.
void CallSituationMachine::learnCallIds(Then then)
{
    // Without a ready card the ids stay unknown, and then runs at once.
    if (cardState_ != Ready) {
        then();
        return;
    }
    readCallList([this, then](std::optional<MEC_CALL_LIST> list) {
        // The last in-use slot without an id is kept, so only one slot is named per reading.
        int unnamed = -1;
        for (int i = 0; i < CallSlots::Count; ++i)
            if (slots_.inUse(i) && slots_.at(i).callId < 0)
                unnamed = i;
        if (list && unnamed >= 0) {
            int id = -1;
            // For example, if the list holds ids 1 and 2 and a slot already carries 1, id 2 is
            // chosen.
            for (int i = 0; i < list->count; ++i)
                if (slots_.withCallId(list->calls[i].index) < 0)
                    id = list->calls[i].index;
            if (id > 0)
                slots_.at(unnamed).callId = id;
        }
        // then runs whether or not an id was learned, so a step waiting on it always continues.
        then();
    });
}

// Asks a few times; keeps only the entries whose ids +CHLD can name.
void CallSituationMachine::readCallList(std::function<void(std::optional<MEC_CALL_LIST>)> then, int attempt)
{
    library_.callList([this, then, attempt](MecCode code, MEC_CALL_LIST list) {
        if (code != 0) {
            // Each failure asks again until CallListAttempts readings have failed; after that the
            // caller gets nothing.
            if (attempt + 1 < CallListAttempts) {
                readCallList(then, attempt + 1);
                return;
            }
            qCWarning(callsLog) << "call list not read after" << CallListAttempts << "attempts, code" << code
                                << "- call ids stay unknown";
            then(std::nullopt);
            return;
        }
        // MaxCalls is the capacity of the calls array, so count can never index past it.
        constexpr int MaxCalls = static_cast<int>(sizeof(MEC_CALL_LIST::calls) / sizeof(MEC_CALL_INFO));
        // A negative count is read as 0 and a too-large one as MaxCalls.
        if (list.count < 0 || list.count > MaxCalls) {
            qCWarning(callsLog) << "call list with" << list.count << "calls; reading" << MaxCalls << "at most";
            list.count = list.count < 0 ? 0 : MaxCalls;
        }
        int kept = 0;
        // Kept entries are moved down in place, in their listed order, dropping those whose ids
        // +CHLD cannot name.
        for (int i = 0; i < list.count; ++i) {
            const MEC_CALL_INFO& call = list.calls[i];
            if (!usableCallId(call.index)) {
                qCWarning(callsLog) << "call list entry not understood: id" << call.index << "state" << call.state
                                    << "number"
                                    << QString::fromUtf8(call.number, static_cast<qsizetype>(
                                                                          strnlen(call.number, sizeof call.number)));
                continue;
            }
            list.calls[kept++] = call;
        }
        list.count = kept;
        then(list);
    });
}
