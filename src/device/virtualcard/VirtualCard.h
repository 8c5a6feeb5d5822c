#pragma once

// The virtual data card: an AT modem behind a pseudo-terminal, run on a
// thread of its own. The device library starts it in-process and opens
// ptyPath() like any serial port; the standalone `virtualcard` program wraps
// the same class. The control socket (controlPath(), or control() from the
// same process) makes the outside world act on the card.
//
//     virtualcard::VirtualCard card;
//     std::string error;
//     if (!card.start({.scenarioPath = "virtualcard-scenarios/default.json"}, &error)) ...
//     open(card.ptyPath()) ...
//     card.control("sms +4917012345 Hello");
//     card.stop();

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace virtualcard {

struct Options {
    std::string scenarioPath;   // a JSON scenario file
    std::string scenarioText;   // or the scenario itself, when no path is given
    // Where the pty links ("tty", "modem") and the control socket
    // ("control") go. Empty:
    // a new folder under $XDG_RUNTIME_DIR or /tmp, removed again by stop().
    std::string folder;
    std::optional<int> scanMs;      // overrides the scenario's +COPS=? time
    std::optional<int> simBusyMs;   // overrides the SIM's loading time
};

class VirtualCard {
public:
    VirtualCard();
    ~VirtualCard();   // stops the card
    VirtualCard(const VirtualCard&) = delete;
    VirtualCard& operator=(const VirtualCard&) = delete;

    // Loads the scenario, opens the pty and the control socket and starts
    // the card's thread. False with a reason when any of that fails.
    bool start(const Options& options, std::string* error = nullptr);
    void stop();
    bool running() const;

    // The stable path of the card's port: a link to the current pty, kept
    // across a drop of the line and a replug, absent while unplugged.
    std::string ptyPath() const;
    // The card's modem port (<folder>/modem), the same way: ATD*99# and the
    // data call. Absent while unplugged.
    std::string modemPath() const;
    std::string controlPath() const;

    // Runs one control-socket command on the card's thread and returns its
    // reply line. Safe from any thread while the card runs.
    std::string control(const std::string& line);

    // Called (on the card's thread) when a client sends "shutdown".
    void setShutdownHandler(std::function<void()> handler);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace virtualcard
