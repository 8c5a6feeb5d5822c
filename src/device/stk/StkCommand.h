#pragma once

// Proactive commands as the SIM sends them (BER-TLV D0 around
// COMPREHENSION-TLVs), decoded into what the program shows, and the data
// the terminal sends back: the terminal response and the menu selection
// envelope. Plain C++, no Qt. Whatever the card sends, the parser reads
// only within it and keeps at most kMaxItems items.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace stk {

inline constexpr std::size_t kMaxItems = 20;

namespace type {
inline constexpr std::uint8_t SendShortMessage = 0x13;
inline constexpr std::uint8_t DisplayText = 0x21;
inline constexpr std::uint8_t GetInkey = 0x22;
inline constexpr std::uint8_t GetInput = 0x23;
inline constexpr std::uint8_t SelectItem = 0x24;
inline constexpr std::uint8_t SetUpMenu = 0x25;
}  // namespace type

// General results of a terminal response.
namespace result {
inline constexpr std::uint8_t Ok = 0x00;
inline constexpr std::uint8_t SessionEndedByUser = 0x10;
inline constexpr std::uint8_t BackwardMove = 0x11;
inline constexpr std::uint8_t NoResponseFromUser = 0x12;
inline constexpr std::uint8_t TerminalUnable = 0x20;
inline constexpr std::uint8_t NetworkUnable = 0x21;
inline constexpr std::uint8_t BeyondCapabilities = 0x30;
inline constexpr std::uint8_t TypeNotUnderstood = 0x31;
inline constexpr std::uint8_t DataNotUnderstood = 0x32;
inline constexpr std::uint8_t RequiredValuesMissing = 0x36;
}  // namespace result

// What the user is asked to type, as the program's input dialog knows it.
enum class InputKind : std::uint32_t { Gsm = 0, YesNo = 1, Digits = 2, Ucs2 = 3, Ucs2Digits = 4 };

struct CommandDetails {
    std::uint8_t number = 0;
    std::uint8_t type = 0;
    std::uint8_t qualifier = 0;
};

struct MenuItem {
    std::uint8_t id = 0;
    std::string text;  // UTF-8
};

struct ProactiveCommand {
    CommandDetails details;
    std::string alpha;             // alpha identifier, UTF-8; the title of a menu
    bool hasAlpha = false;
    std::vector<MenuItem> items;   // SET UP MENU, SELECT ITEM: at most kMaxItems
    std::size_t itemsDropped = 0;  // items past kMaxItems
    std::string text;              // text string, UTF-8 (DISPLAY TEXT, GET INKEY/INPUT)
    std::size_t minLength = 0;     // GET INPUT's response length
    std::size_t maxLength = 0;
    std::vector<std::uint8_t> address;  // SEND SHORT MESSAGE: service centre (TON/NPI + BCD)
    std::vector<std::uint8_t> tpdu;     // SEND SHORT MESSAGE: the SMS TPDU

    // SET UP MENU with one empty item: the menu is taken away.
    bool removesMenu() const;
    // DISPLAY TEXT: the user clears the text (confirms it).
    bool waitsForUser() const { return (details.qualifier & 0x80) != 0; }
    // GET INPUT / GET INKEY: the kind of answer asked for.
    InputKind inputKind() const;
    // GET INPUT: the answer is to go back packed.
    bool wantsPackedAnswer() const { return (details.qualifier & 0x08) != 0; }
};

enum class ParseError {
    None,
    NotProactive,       // no D0 tag in front
    BadLength,          // a length runs past the data or has a bad form
    NoCommandDetails,
    UnknownType,        // a command the program does not carry out
    MissingValue,       // a value the command needs is missing
    BadValue,           // a value that cannot be read (text coding, item)
    UnknownRequired,    // a data object marked "comprehension required" that is not known
};
const char* parseErrorText(ParseError error);

struct Parsed {
    ParseError error = ParseError::None;
    // Filled as far as it was read; `details` is good whenever the
    // command details could be read, so that the card can be answered.
    ProactiveCommand command;
    bool hasDetails = false;
    bool ok() const { return error == ParseError::None; }
};

Parsed parseProactiveCommand(std::span<const std::uint8_t> data);

// Terminal response: the command's details, terminal to UICC, the result,
// then the optional item identifier and text string of the answer.
struct TerminalResponse {
    CommandDetails details;
    std::uint8_t result = result::Ok;
    int itemId = -1;                              // -1: none
    std::vector<std::uint8_t> textString{};       // DCS + data
    bool withTextString = false;
};
std::vector<std::uint8_t> buildTerminalResponse(const TerminalResponse& response);
// The MENU SELECTION envelope (D3) for a main-menu item.
std::vector<std::uint8_t> buildMenuSelection(std::uint8_t itemId);

}  // namespace stk
