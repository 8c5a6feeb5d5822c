#pragma once

// A recording library and a recording host for the call situation
// machine, and a way to set up a situation with its calls.

#include "calls/CallSituationMachine.h"
#include "device/MecCodes.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

// Answers with scripted codes (0 unless told) and records every call. It
// answers at once unless held: then each answer waits in `held` until the
// test gives it (answerHeld, answerNext), as a slow card's would.
struct RecordingLibrary final : CallLibrary {
    std::vector<std::string> calls;
    std::map<std::string, MecCode> codes;  // by operation: "dial", "answer", "hangup", "atdAbort", "chld", ...
    std::uint8_t answerResult = 1;
    std::uint8_t earphonePresent = 1;
    struct Listed {
        int id;
        int state;
    };
    std::vector<Listed> callListed;
    int callListCount = -1;        // what the list claims; -1: as many as listed
    int callListFailures = 0;      // the first this many queries fail
    std::vector<std::string> emergency{"112", "911"};
    std::int32_t earphoneRaw = 111;  // the card's loudspeaker level: position 2
    MecCode muteState = MecMicNotMuted;
    bool hold = false;
    std::deque<std::function<void()>> held;

    // Every answer held so far (those their completions ask for are held
    // in turn while `hold` is set).
    void answerHeld()
    {
        std::deque<std::function<void()>> now;
        now.swap(held);
        for (auto& answer : now)
            answer();
    }
    // The oldest answer held.
    void answerNext()
    {
        std::function<void()> answer = std::move(held.front());
        held.pop_front();
        answer();
    }

    MecCode code(const std::string& operation) const
    {
        const auto it = codes.find(operation);
        return it == codes.end() ? 0 : it->second;
    }
    // The answer is made when it is given: a test may change what the card
    // says while an answer is held.
    template <class... T, class Answer>
    void reply(CardDone<T...>& done, Answer answer)
    {
        if (!done)
            return;
        auto give = [done, answer] { std::apply(done, answer()); };
        if (hold)
            held.push_back(give);
        else
            give();
    }
    void dial(const std::string& number, CardDone<> done) override
    {
        calls.push_back("dial(" + number + ")");
        reply(done, [this] { return std::tuple{code("dial")}; });
    }
    void answer(CardDone<std::uint8_t> done) override
    {
        calls.push_back("answer");
        reply(done, [this] { return std::tuple{code("answer"), answerResult}; });
    }
    void hangup(CardDone<> done) override
    {
        calls.push_back("hangup");
        reply(done, [this] { return std::tuple{code("hangup")}; });
    }
    void atdAbort(CardDone<> done) override
    {
        calls.push_back("atdAbort");
        reply(done, [this] { return std::tuple{code("atdAbort")}; });
    }
    void sendChld(std::int32_t c, CardDone<> done) override
    {
        calls.push_back("chld(" + std::to_string(c) + ")");
        reply(done, [this] { return std::tuple{code("chld")}; });
    }
    void callList(CardDone<MEC_CALL_LIST> done) override
    {
        calls.push_back("callList");
        reply(done, [this] {
            MEC_CALL_LIST list{};
            if (callListFailures > 0) {
                --callListFailures;
                return std::tuple{mec::Timeout, list};
            }
            int i = 0;
            for (const Listed& l : callListed) {
                list.calls[i].index = l.id;
                list.calls[i].state = l.state;
                ++i;
            }
            list.count = callListCount >= 0 ? callListCount : i;
            return std::tuple{code("callList"), list};
        });
    }
    void checkEarphone(CardDone<std::uint8_t> done) override
    {
        calls.push_back("checkEarphone");
        reply(done, [this] { return std::tuple{code("checkEarphone"), earphonePresent}; });
    }
    void emergencyList(CardDone<EmergencyListBytes> done) override
    {
        calls.push_back("emergencyList");
        reply(done, [this] {
            EmergencyListBytes list{};
            for (std::size_t i = 0; i < emergency.size(); ++i)
                std::strncpy(list.data() + i * MecEmergencyEntrySize, emergency[i].c_str(), MecEmergencyEntrySize);
            return std::tuple{code("emergencyList"), list};
        });
    }
    void setDtmf(char tone, CardDone<> done) override
    {
        calls.push_back(std::string("dtmf(") + tone + ")");
        reply(done, [this] { return std::tuple{code("dtmf")}; });
    }
    void readEarphoneVolume(CardDone<std::int32_t> done) override
    {
        calls.push_back("readEarphone");
        reply(done, [this] { return std::tuple{code("readEarphone"), earphoneRaw}; });
    }
    void setEarphoneVolume(std::int32_t position, CardDone<> done) override
    {
        calls.push_back("earphone(" + std::to_string(position) + ")");
        reply(done, [this] { return std::tuple{code("earphone")}; });
    }
    void setMicrophoneVolume(std::int32_t position, CardDone<> done) override
    {
        calls.push_back("microphone(" + std::to_string(position) + ")");
        reply(done, [this] { return std::tuple{code("microphone")}; });
    }
    void micMuteState(CardDone<> done) override
    {
        calls.push_back("muteState");
        reply(done, [this] { return std::tuple{muteState}; });
    }
    void setMicMute(bool mute, CardDone<> done) override
    {
        calls.push_back(mute ? "mute(1)" : "mute(0)");
        reply(done, [this] { return std::tuple{code("mute")}; });
    }
    // The calls whose text starts with this.
    std::vector<std::string> callsOf(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind(prefix, 0) == 0)
                out.push_back(c);
        return out;
    }
};

struct SavedRecord {
    std::uint8_t kind;
    QDateTime start;
    QString number;
};

// Records what the machine asks of the window; texts are their keys.
struct RecordingHost final : CallHost {
    std::vector<std::string> warnings;  // "KEY/icon"
    std::vector<std::string> actions;   // everything else, in order
    std::vector<QString> questions;
    std::vector<QStringList> choices;
    std::vector<SavedRecord> records;
    std::vector<CallSituation> shown;
    QString field;
    bool askAnswer = true;
    int chooseAnswer = -1;
    // The choice stays open until the test picks (pick) when set.
    bool holdChoice = false;
    std::function<void(int)> openChoice;
    std::function<void()> whileOpen;  // a call event while a box is open
    std::map<QString, QString> contacts;
    int data = 0;
    QDateTime clock{QDate(2026, 5, 1), QTime(10, 0, 0)};

    QString text(const char* key) const override { return QString::fromLatin1(key); }
    void warn(const char* key, int icon) override { warnings.push_back(std::string(key) + "/" + std::to_string(icon)); }
    void ask(const QString& question, std::function<void(bool)> answered) override
    {
        questions.push_back(question);
        runWhileOpen();
        answered(askAnswer);
    }
    void choose(const QStringList& items, std::function<void(int)> chosen) override
    {
        choices.push_back(items);
        runWhileOpen();
        if (holdChoice)
            openChoice = std::move(chosen);
        else
            chosen(chooseAnswer);
    }
    void pick(int item) { std::exchange(openChoice, nullptr)(item); }
    void showNoEarphoneBox() override { actions.push_back("noEarphoneBox"); }
    void stopRinging() override { actions.push_back("stopRinging"); }
    void showIncomingCall(const QString& t, bool repeated) override
    {
        actions.push_back("incoming(" + t.toStdString() + (repeated ? ",repeated)" : ")"));
    }
    void showMissedCall() override { actions.push_back("missedCall"); }
    void showCallsPage() override { actions.push_back("callsPage"); }
    void openCallRecords() override { actions.push_back("callRecords"); }
    void saveCallRecord(std::uint8_t kind, const QDateTime& start, const QString& number) override
    {
        records.push_back({kind, start, number});
    }
    QString contactName(const QString& number) override
    {
        const auto it = contacts.find(number);
        return it == contacts.end() ? QString() : it->second;
    }
    int dataState() const override { return data; }
    void situationShown(CallSituation situation) override { shown.push_back(situation); }
    QString numberFieldText() const override { return field; }
    void setNumberFieldText(const QString& t) override { field = t; }
    void saveEarphoneForDialling() override { actions.push_back("saveEarphone"); }
    void restoreEarphoneLevel() override { actions.push_back("restoreEarphone"); }
    void startDtmfSender() override { actions.push_back("startDtmf"); }
    void stopDtmfSender() override { actions.push_back("stopDtmf"); }
    void continueDtmfSuffix() override { actions.push_back("continueDtmf"); }
    QDateTime now() const override { return clock; }

    void runWhileOpen()
    {
        if (whileOpen)
            std::exchange(whileOpen, nullptr)();
    }
    bool did(const std::string& action) const
    {
        return std::find(actions.begin(), actions.end(), action) != actions.end();
    }
    // "kind:number" of each saved record.
    std::vector<std::string> recordTexts() const
    {
        std::vector<std::string> out;
        for (const SavedRecord& r : records)
            out.push_back(std::to_string(r.kind) + ":" + r.number.toStdString());
        return out;
    }
};

// One call set up in a slot: its number, its role (0: a slot in use that
// no role names), its call id and whether it is connected.
struct SetupCall {
    const char* number;
    std::uint8_t role;
    int id = -1;
    bool connected = true;
    std::uint8_t kind = mecCall::Dialled;
};

// The time a set-up call was connected.
inline QDateTime setupStart() { return QDateTime(QDate(2026, 5, 1), QTime(9, 0, 0)); }

inline CallState stateOf(CallSituation situation, std::initializer_list<SetupCall> calls)
{
    CallState state;
    state.situation = situation;
    for (const SetupCall& call : calls) {
        const int slot = *state.callSlots.take(QString::fromLatin1(call.number), QString(), call.kind);
        CallSlot& s = state.callSlots.at(slot);
        s.callId = call.id;
        if (call.connected) {
            s.status = callStatus::Connected;
            s.startTime = CallTime::of(setupStart());
        }
        if (call.role)
            state.callSlots.roles.of(static_cast<CallRole>(call.role)) = slot;
    }
    return state;
}

// "Situation: role=number ..." with the roles in a fixed order; a slot in
// use without a role shows as "stray=number".
inline std::string describe(const CallSituationMachine& m)
{
    const CallSlots& calls = m.callSlots();
    std::string out = situationName(m.CallSituationNow());
    out += ":";
    const std::pair<CallRole, const char*> roles[] = {
        {RoleCurrent, "current"}, {RoleHeld, "held"}, {RoleIncoming, "incoming"}, {RoleMemberA, "A"}, {RoleMemberB, "B"}};
    for (const auto& [role, name] : roles) {
        const int slot = calls.roles.of(role);
        if (slot >= 0)
            out += std::string(" ") + name + "=" + (calls.inUse(slot) ? calls.at(slot).numberText().toStdString() : "(free)");
    }
    for (int i = 0; i < CallSlots::Count; ++i)
        if (calls.inUse(i) && !calls.roles.roleOf(i))
            out += " stray=" + calls.at(i).numberText().toStdString();
    return out;
}

// Every situation with the calls it has: current 111 (id 1), held 222
// (id 2), incoming 333, members A 444 (id 4) and B 555 (id 5).
inline CallState typicalState(CallSituation situation)
{
    const std::uint8_t roles = rolesOf(situation);
    CallState state;
    state.situation = situation;
    CallSlots& calls = state.callSlots;
    auto add = [&](CallRole role, const char* number, int id, bool connected, std::uint8_t kind) {
        if (!(roles & role))
            return;
        const int i = *calls.take(number, QString(), kind);
        calls.at(i).callId = id;
        if (connected) {
            calls.at(i).status = callStatus::Connected;
            calls.at(i).startTime = CallTime::of(setupStart());
        }
        calls.roles.of(role) = i;
    };
    add(RoleCurrent, "111", isDialling(situation) ? -1 : 1, !isDialling(situation), mecCall::Dialled);
    add(RoleHeld, "222", 2, true, mecCall::Received);
    add(RoleIncoming, "333", -1, false, mecCall::Missed);
    add(RoleMemberA, "444", 4, true, mecCall::Dialled);
    add(RoleMemberB, "555", 5, true, mecCall::Received);
    return state;
}

// The machine with its fakes, started in a situation with its calls.
struct CallBench {
    RecordingLibrary library;
    RecordingHost host;
    CallSituationMachine machine;

    explicit CallBench(CallState start = {}, int cardState = 11)
        : machine(library, host, start)
    {
        machine.CardStateChanged(cardState);
        forget();
    }
    void forget()
    {
        library.calls.clear();
        host.warnings.clear();
        host.actions.clear();
        host.questions.clear();
        host.choices.clear();
        host.records.clear();
        host.shown.clear();
    }
    const CallSlot& slotOf(CallRole role) const { return machine.callSlots().at(machine.roles().of(role)); }
};
