#pragma once

// The USSD dialogue: sends the user's requests, follows the dialogue's state
// and turns the network's answers into the text the USSD page shows. The
// state and busy changes are posted to the main window (1625, 1626).
//
// The card takes a request through the card client and says OK later; the
// network's answer may even come before that OK, so the dialogue waits for
// the network from the moment the request goes to the card, and a refusal
// puts it back as it was.

#include "business/CardRequest.h"
#include "device/MecApi.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TBL_Ussd {
public:
    enum State : std::uint8_t { Unavailable = 0, Ready = 1, WaitingForNetwork = 3, AnswerShown = 4 };
    enum SendResult : int { Sent = 0, BadLength = 1, DeviceRefused = 3 };
    static constexpr std::size_t AnswerBytes = 352;
    static constexpr std::uint32_t MaxRequestLength = 133;

    // The two library calls, each answering once through its completion
    // on the window thread; the device-control library's through the card
    // client when none are given.
    struct Library {
        std::function<void(const std::string& text, CardDone<> done)> sendRequest;
        std::function<void(CardDone<> done)> cancel;
    };
    // The library's calls, their completions going to `receiver`.
    static Library deviceLibrary(QObject* receiver);
    // Sent, or DeviceRefused.
    using Result = std::function<void(int result)>;

    // `window` names the window the state changes are posted to.
    explicit TBL_Ussd(std::function<QObject*()> window, Library library = {});

    // BadLength at once, and nothing is sent. Otherwise Sent: the request
    // goes to the card and the dialogue waits for the network; `result`
    // hears the card's word, unless the dialogue has moved on meanwhile
    // (an answer, a cancel, the card gone).
    int SendRequest(const char* text, std::uint32_t length, Result result = {});
    // The dialogue is ready again at once; the card is told to end it.
    // `result` hears 0, or 3 when the library could not end the dialogue.
    void Cancel(Result result = {});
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

    QObject context_;  // the library's completions' receiver: gone with the dialogue
    std::function<QObject*()> window_;
    Library library_;
    std::uint8_t state_ = Unavailable;
    bool busy_ = false;
    // Counts the dialogue's turns (a request, an answer, a cancel, the
    // card): the card's word on a request of an earlier turn changes
    // nothing.
    std::uint64_t turn_ = 0;
};

// The text shown for a USSD answer: the header of its result code, then an
// empty line and the data decoded by its coding scheme. Empty for a result
// code the network does not define. Pure.
std::string ussdAnswerText(const MEC_USSD_RECORD& answer);
