/*
 * Runs the script on a thread of its own: each command line read from the pty is recorded and then
 * answered. stop_ ends the loop, and hangUp waits for the thread to finish before closing the pty.
 */
#include "ScriptedCard.h"

#include <algorithm>

using namespace std::chrono_literals;

ScriptedCard::ScriptedCard(Script script) : script_(std::move(script))
{
    thread_ = std::thread([this] {
        while (!stop_) {
            // The 50 ms wait lets the loop see stop_ within about that time even when the engine
            // sends nothing.
            const std::optional<std::string> command = modem_.command(50ms);
            if (!command)
                continue;
            {
                std::lock_guard guard(lock_);
                // The command is recorded before its answer goes out, so once the engine has the
                // answer, commands() already lists the command that drew it.
                commands_.push_back(*command);
            }
            if (const std::optional<std::string> answer = script_(*command))
                send(*answer);
        }
    });
}

ScriptedCard::~ScriptedCard()
{
    hangUp();
}

bool ScriptedCard::send(const std::string& bytes, std::chrono::milliseconds limit)
{
    // sendLock_ keeps an answer from the thread and a test's own send from interleaving on the
    // line.
    std::lock_guard guard(sendLock_);
    return modem_.send(bytes, limit);
}

void ScriptedCard::hangUp()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    // Joining first means the thread is no longer reading the master when it is closed.
    modem_.hangUp();
}

std::vector<std::string> ScriptedCard::commands() const
{
    std::lock_guard guard(lock_);
    return commands_;
}

std::size_t ScriptedCard::count(const std::string& command) const
{
    std::lock_guard guard(lock_);
    return static_cast<std::size_t>(std::count(commands_.begin(), commands_.end(), command));
}

std::optional<std::string> ScriptedCard::onlyAt(const std::string& command)
{
    if (command == "AT")
        return std::string("\r\nOK\r\n");
    return std::nullopt;
}

std::optional<std::string> ScriptedCard::healthy(const std::string& command)
{
    if (command == "ATS3?")
        return std::string("\r\n013\r\n\r\nOK\r\n");
    if (command == "AT+CREG?")
        return std::string("\r\n+CREG: 2,1,\"00C3\",\"0A1B\",2\r\n\r\nOK\r\n");
    if (command == "AT+CGREG?")
        return std::string("\r\n+CGREG: 2,1,\"00C3\",\"0A1B\",2\r\n\r\nOK\r\n");
    if (command == "AT+COPS?")
        return std::string("\r\n+COPS: 0,0,\"Test Net\",2\r\n\r\nOK\r\n");
    return std::string("\r\nOK\r\n");
}
