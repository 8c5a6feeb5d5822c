#pragma once

// What the virtual card's tests share: a client on the card's real
// pseudo-terminal, the control socket spoken over a real Unix socket, and
// scenarios derived from the shipped default one.

#include "device/virtualcard/VirtualCard.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace cardtest {

using namespace std::chrono_literals;

std::string defaultScenarioPath();
// The default scenario after edit has changed its JSON.
std::string scenarioWith(const std::function<void(QJsonObject&)>& edit);

// One line to the control socket at path, its reply line back.
std::string controlLine(const std::string& path, const std::string& line);

// The client side of the card's port, opened raw like a serial port.
class PtyClient {
public:
    ~PtyClient();
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    void send(const std::string& bytes);
    // Reads until done(received so far) holds or the deadline passes;
    // returns everything read.
    std::string readUntil(const std::function<bool(const std::string&)>& done,
                          std::chrono::milliseconds timeout = 3000ms);
    // Everything that arrives within the window (to show that nothing does).
    std::string readFor(std::chrono::milliseconds window);
    // Sends cmd + CR and reads to the final result code or the "> " prompt.
    std::string command(const std::string& cmd, std::chrono::milliseconds timeout = 3000ms);
    // True when the card has closed its end (read gives end of file or EIO).
    bool hungUp(std::chrono::milliseconds timeout = 2000ms);

private:
    int fd_ = -1;
};

// Whether text holds a complete final result code or the text prompt; the
// results of a call (NO CARRIER, BUSY, NO ANSWER) count.
bool hasFinalResult(const std::string& text);
// The answer as lines, without empty ones and without the CR LF framing.
std::vector<std::string> lines(const std::string& answer);

// A card started for one test with a client attached and echo off.
class CardTest : public ::testing::Test {
protected:
    void TearDown() override;
    // Starts the card with scenario text (the default one when empty) and
    // opens the port. scanMs keeps +COPS=? short.
    void startCard(const std::string& scenarioText = {}, int scanMs = 50);
    std::vector<std::string> at(const std::string& cmd);   // lines of the answer
    std::string control(const std::string& line);          // over the socket
    void enterPin();                                       // +CPIN="1234"

    virtualcard::VirtualCard card;
    PtyClient port;
};

}  // namespace cardtest
