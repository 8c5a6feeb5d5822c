#pragma once

// The SIM toolkit's business object: it passes the toolkit page's calls on
// to the device-control library and keeps nothing itself. The toolkit
// logic runs in the card and the library; what they ask for comes to the
// page as window messages 3225-3230.
//
// Each call goes to the card through the card client: the SIM's answer to
// a choice can take seconds, and the page goes on meanwhile. The code comes
// back to `done` on the window thread while `receiver` (the page) exists;
// a request of a page that is gone is not sent.

#include "business/CardRequest.h"

#include <cstdint>
#include <string>

class QObject;

// The library calls the object passes on, run on the card thread; the
// MEC_ ones unless a test gives others.
struct StkCalls {
    std::uint16_t (*setMainMenu)();
    std::uint16_t (*selectMainMenu)(std::uint32_t itemId);
    std::uint16_t (*selectSubMenu)(std::uint32_t itemId);
    std::uint16_t (*menuBack)(std::uint32_t oneLevel);
    std::uint16_t (*confirmDisplayText)();
    std::uint16_t (*inputText)(std::uint32_t inputKind, const char* text);
};
StkCalls mecStkCalls();

class TBL_Stk {
public:
    explicit TBL_Stk(StkCalls calls = mecStkCalls()) : calls_(calls) {}

    void SetStkMainMenu(QObject* receiver, CardDone<> done) const;
    void SelectStkMainMenu(QObject* receiver, std::uint32_t itemId, CardDone<> done) const;
    void SelectStkSubMenu(QObject* receiver, std::uint32_t itemId, CardDone<> done) const;
    // 1: one level back; 0: leave the toolkit.
    void SetStkMenuBack(QObject* receiver, std::uint32_t oneLevel, CardDone<> done) const;
    void StkConfirmDisplayText(QObject* receiver, CardDone<> done) const;
    void StkInputText(QObject* receiver, std::uint32_t inputKind, const std::string& text, CardDone<> done) const;

private:
    StkCalls calls_;
};

// The root's forwarders: each takes the toolkit object from the
// business-layer root; without a root `done` hears 4001 at once.
void stkSetMainMenu(QObject* receiver, CardDone<> done = {});
void stkSelectMainMenu(QObject* receiver, std::uint32_t itemId, CardDone<> done = {});
void stkSelectSubMenu(QObject* receiver, std::uint32_t itemId, CardDone<> done = {});
void stkMenuBack(QObject* receiver, std::uint32_t oneLevel, CardDone<> done = {});
void stkConfirmDisplayText(QObject* receiver, CardDone<> done = {});
void stkInputText(QObject* receiver, std::uint32_t inputKind, const std::string& text, CardDone<> done = {});
