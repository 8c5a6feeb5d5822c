#pragma once

// One event sound at a time, by priority: 1 connect or disconnect, 2 new
// message, 3 incoming call (the ring tone, which loops until stopped). A
// sound of higher priority is never cut off by a lower one. The output is
// an interface: Qt Multimedia in the program, a recorder in tests.

#include <QString>

#include <functional>

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts playing; false when the file cannot be played.
    virtual bool play(const QString& path) = 0;
    virtual void stop() = 0;
    // The desktop's default beep: the sound of last resort.
    virtual void beep() = 0;
    // Called by the output when a sound ends; normally false when it broke off.
    std::function<void(bool normally)> finished;
};

class SoundPlayer {
public:
    static constexpr int Stopped = 0;
    static constexpr int StopFailed = 1;
    static constexpr int Played = 100;  // also: nothing to stop, or a higher sound plays
    static constexpr int Failed = 2;

    explicit SoundPlayer(SoundOutput& output);
    // The output may outlive the player and still report a sound's end.
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Priority 0 stops what plays. A path starting with "." is taken from
    // the executable's folder (`programFolder`).
    int play(const QString& path, int priority);
    int priority() const { return priority_; }
    void setProgramFolder(const QString& folder) { programFolder_ = folder; }

private:
    void ended(bool normally);

    SoundOutput& output_;
    QString file_;
    int priority_ = 0;
    QString programFolder_;
};
