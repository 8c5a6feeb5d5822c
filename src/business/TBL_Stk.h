#pragma once

// The SIM toolkit's business object: it passes the toolkit page's calls on
// to the device-control library and keeps nothing itself. The toolkit
// logic runs in the card and the library; what they ask for comes to the
// page as window messages 3225-3230.

#include <cstdint>

// The library calls the object passes on; the MEC_ ones unless a test
// gives others.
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

    std::uint16_t SetStkMainMenu() const { return calls_.setMainMenu(); }
    std::uint16_t SelectStkMainMenu(std::uint32_t itemId) const { return calls_.selectMainMenu(itemId); }
    std::uint16_t SelectStkSubMenu(std::uint32_t itemId) const { return calls_.selectSubMenu(itemId); }
    // 1: one level back; 0: leave the toolkit.
    std::uint16_t SetStkMenuBack(std::uint32_t oneLevel) const { return calls_.menuBack(oneLevel); }
    std::uint16_t StkConfirmDisplayText() const { return calls_.confirmDisplayText(); }
    std::uint16_t StkInputText(std::uint32_t inputKind, const char* text) const
    {
        return calls_.inputText(inputKind, text);
    }

private:
    StkCalls calls_;
};

// The root's forwarders: each takes the toolkit object from the
// business-layer root; without a root they answer 4001.
std::uint16_t stkSetMainMenu();
std::uint16_t stkSelectMainMenu(std::uint32_t itemId);
std::uint16_t stkSelectSubMenu(std::uint32_t itemId);
std::uint16_t stkMenuBack(std::uint32_t oneLevel);
std::uint16_t stkConfirmDisplayText();
std::uint16_t stkInputText(std::uint32_t inputKind, const char* text);
