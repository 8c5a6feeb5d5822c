#pragma once

// The USSD dialogue: sends the user's requests, follows the dialogue's state
// and turns the network's answers into the text the USSD page shows. The
// state and busy changes are posted to the main window (1625, 1626).

#include "device/MecApi.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QObject;

class TBL_Ussd {
public:
    enum State : std::uint8_t { Unavailable = 0, Ready = 1, WaitingForNetwork = 3, AnswerShown = 4 };
    enum SendResult : int { Sent = 0, BadLength = 1, DeviceRefused = 3 };
    static constexpr std::size_t AnswerBytes = 352;
    static constexpr std::uint32_t MaxRequestLength = 133;

    // The two library calls; the device-control library's by default.
    struct Library {
        std::function<MecCode(const char* text, std::uint32_t length)> sendRequest;
        std::function<MecCode()> cancel;
    };
    static Library deviceLibrary();

    // `window` names the window the state changes are posted to.
    explicit TBL_Ussd(std::function<QObject*()> window, Library library = deviceLibrary());

    int SendRequest(const char* text, std::uint32_t length);
    // 0, or 3 when the library could not end the dialogue; the dialogue is
    // ready again either way.
    int Cancel();
    // Takes the answer the library posted; its text (header, then the data)
    // goes to `out`, AnswerBytes long, always NUL-terminated.
    void TakeAnswer(std::unique_ptr<MEC_USSD_RECORD> answer, char* out);
    void CardStateChanged(bool ready);

    std::uint8_t state() const { return state_; }
    // Set while a request waits for the network's answer: the main window
    // does not close or go offline meanwhile.
    bool busy() const { return busy_; }

private:
    void setState(std::uint8_t state);
    void clearBusy();
    void post(unsigned message);

    std::function<QObject*()> window_;
    Library library_;
    std::uint8_t state_ = Unavailable;
    bool busy_ = false;
};

// The text shown for a USSD answer: the header of its result code, then an
// empty line and the data decoded by its coding scheme. Empty for a result
// code the network does not define. Pure.
std::string ussdAnswerText(const MEC_USSD_RECORD& answer);
