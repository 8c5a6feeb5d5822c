#pragma once

#include "device/at/AtTypes.h"
#include "device/at/ParseCalls.h"
#include "device/CallTracker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class DeviceLibrary;

// How often the card's call list is read while a call exists: often enough
// that a call's end shows within a second, seldom enough that the port stays
// free for the program's own commands. Nothing is read while no call exists.
constexpr std::chrono::milliseconds kCallPollInterval{1000};

// The card's calls followed for the program. The lines the card sends about
// calls (RING, +CRING, +CLIP, +CCWA, NO CARRIER, BUSY, NO ANSWER,
// NO DIALTONE, connect lines) and its call list (+CLCC, read every
// kCallPollInterval while a call exists and at once after a call-ending
// line) go through a calls::CallTracker; its events become the
// CallCallComing callback and the messages DevDialResult, DevCallReleased,
// DevCallAnswered, DevCallMissed and DevCallIdle posted to the registered
// window. The list is read on the engine's event thread, in the order of
// the card's lines, so a list never overtakes a line the card sent after it.
//
// Also the voice features' memory of the session: whether the card hangs up
// with +CHUP, and the range of its loudspeaker levels.
class CallReports {
public:
    explicit CallReports(DeviceLibrary& library) : library_(library) {}
    ~CallReports();
    CallReports(const CallReports&) = delete;
    CallReports& operator=(const CallReports&) = delete;

    void install();   // the handlers of the card's lines
    void start();     // the list reader, with MEC_Startup
    void stop();      // with MEC_Shutdown, once the port is closed: nothing more is reported
    // A port opened: calls forgotten without a report, what the card
    // refused learned anew.
    void newSession();
    // The port vanished: DevCallIdle when a call was known; then forgotten.
    void cardGone();

    // The program's call commands: begin() before the command is sent,
    // end() with whether the card took it.
    int begin(const calls::ProgramAction& action);
    void end(int token, bool accepted);
    // A call-progress line that came as the final result of the program's
    // own command (ATD answered BUSY).
    void said(calls::CardSaid what);
    calls::CallTracker::DialState dialState();

    // Reads the list now and reports what changed; returns once the events
    // are out, true when the card gave a list. From the engine's event
    // thread (a callback) it only asks for a read and returns false. Tests
    // call it instead of waiting for the interval.
    bool pollNow();
    // Whether the list is read every kCallPollInterval now.
    bool polling();
    // The card's call list for the program (MEC_SendCLCCCmd), read as the
    // library's own reads are, so that what it shows is followed too and in
    // the card's order. From the engine's event thread (a callback) the
    // list is read without following it.
    at::AtResult readList();

    // Whether the card took AT+CLIP=1: a RING then waits for its +CLIP.
    void noteCallerIdReports(bool on);
    // Whether hang-ups go by ATH: the card refused +CHUP in this session.
    bool hangUpWithAth();
    void noteChupRefused();
    std::optional<at::LevelRange> speakerRange();
    void noteSpeakerRange(at::LevelRange range);

private:
    void lineSaid(calls::CardSaid what, const std::string& number = {});
    void callerLine(const at::Urc& urc, bool waiting);
    void requestPoll();
    void submitPoll(std::function<void(bool)> done);
    bool onList(const at::AtResult& result);
    bool takeList(const at::AtResult& result);
    void deliver(const std::vector<calls::CallEvent>& events);
    void pollLoop();
    std::string fitNumber(const std::string& raw, int type, const std::string& line);

    DeviceLibrary& library_;
    // Taken before state_ by whoever delivers, so events go out in the
    // order they were derived; again by a callback that calls an operation.
    std::recursive_mutex deliver_;
    std::mutex state_;
    std::condition_variable wake_;
    calls::CallTracker tracker_;
    bool pollWanted_ = false;
    bool stopping_ = true;
    int listRefusals_ = 0;
    bool unreadableLogged_ = false;
    bool chupRefused_ = false;
    std::optional<at::LevelRange> speakerRange_;
    std::thread poller_;
    // The engine's event thread, where the list's answers arrive: a read
    // from there cannot wait for its own answer.
    std::atomic<std::thread::id> eventThread_{};
};
