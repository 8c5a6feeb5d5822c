#pragma once

// A card played by the test on a real pseudo-terminal, for the faults the
// virtual card does not have: it answers each command line as the script
// says (nothing at all for nullopt), records what it was sent, and can
// flood the line with unsolicited codes.

#include "PtyModem.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class ScriptedCard {
public:
    using Script = std::function<std::optional<std::string>(const std::string& command)>;

    explicit ScriptedCard(Script script);
    ~ScriptedCard();  // hangs up

    const std::string& path() const { return modem_.path(); }
    // After the library opened the port: the card's slave end goes, so that
    // hanging up is seen as the card vanishing.
    void releaseSlave() { modem_.releaseSlave(); }
    // Whole: the card's own answers never land in the middle of it.
    bool send(const std::string& bytes, std::chrono::milliseconds limit = std::chrono::seconds(5));
    void hangUp();

    std::vector<std::string> commands() const;
    std::size_t count(const std::string& command) const;

    // Answers OK to AT and to nothing else.
    static std::optional<std::string> onlyAt(const std::string& command);
    // Answers OK to everything, and the registration queries as registered.
    static std::optional<std::string> healthy(const std::string& command);

private:
    enginetest::PtyModem modem_;
    Script script_;
    mutable std::mutex lock_;
    std::mutex sendLock_;
    std::vector<std::string> commands_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
