#pragma once

// The SIM toolkit as the library runs it over TS 27.007 +CUSATA (switch
// on), +CUSATP (a proactive command from the card), +CUSATT (the answer),
// +CUSATE (the menu selection) and +CUSATEND (the card's session ended).
// It keeps the card's main menu and the one command that waits for the
// user, and posts what the card asks for to the registered window.

#include "device/MecApi.h"
#include "device/stk/StkCommand.h"

#include <mutex>
#include <optional>
#include <string>

class DeviceLibrary;

class StkSession {
public:
    explicit StkSession(DeviceLibrary& library) : library_(library) {}

    void install();
    // The card went: it is switched on anew and its menu read again.
    void reset();

    MecCode requestMainMenu();
    MecCode selectMainMenu(std::uint32_t itemId);
    MecCode selectSubMenu(std::uint32_t itemId);
    MecCode menuBack(bool oneLevel);
    MecCode confirmDisplayText();
    MecCode inputText(std::uint32_t inputKind, const char* text);

private:
    enum class Availability { Unknown, Active, Unavailable };

    void onProactiveCommand(const std::string& line);
    void onSessionEnd();
    void sendShortMessage(const stk::ProactiveCommand& command);
    // Answers the command; not under lock_.
    MecCode respond(const stk::TerminalResponse& response);
    // Takes the waiting command when it is of the type asked for.
    std::optional<stk::ProactiveCommand> takePending(std::initializer_list<std::uint8_t> types);
    MecCode unavailableCode() const;
    void postMainMenu(unsigned message);

    DeviceLibrary& library_;
    mutable std::mutex lock_;
    Availability availability_ = Availability::Unknown;
    std::optional<stk::ProactiveCommand> mainMenu_;
    std::optional<stk::ProactiveCommand> pending_;
};
