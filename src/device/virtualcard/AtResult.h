#pragma once

// Final results of a command and the error numbers of TS 27.007 (+CME ERROR)
// and TS 27.005 (+CMS ERROR). How a result is written out depends on +CMEE
// and ATV; that is the modem's job (Modem::finalText).

namespace virtualcard {

namespace cme {
inline constexpr int PhoneFailure = 0;
inline constexpr int NotAllowed = 3;
inline constexpr int NotSupported = 4;
inline constexpr int SimNotInserted = 10;
inline constexpr int SimPinRequired = 11;
inline constexpr int SimPukRequired = 12;
inline constexpr int SimFailure = 13;
inline constexpr int SimBusy = 14;
inline constexpr int IncorrectPassword = 16;
inline constexpr int MemoryFull = 20;
inline constexpr int InvalidIndex = 21;
inline constexpr int NotFound = 22;
inline constexpr int TextTooLong = 24;
inline constexpr int InvalidTextChars = 25;
inline constexpr int DialStringTooLong = 26;
inline constexpr int InvalidDialChars = 27;
inline constexpr int NoNetworkService = 30;
inline constexpr int NetworkTimeout = 31;
inline constexpr int EmergencyOnly = 32;
inline constexpr int NetPinRequired = 40;
inline constexpr int NetPukRequired = 41;
inline constexpr int IncorrectParameters = 50;
inline constexpr int Unknown = 100;
}  // namespace cme

namespace cms {
inline constexpr int MeFailure = 300;
inline constexpr int NotAllowed = 302;
inline constexpr int NotSupported = 303;
inline constexpr int InvalidPduParameter = 304;
inline constexpr int SimNotInserted = 310;
inline constexpr int SimPinRequired = 311;
inline constexpr int PhSimPinRequired = 312;
inline constexpr int SimFailure = 313;
inline constexpr int SimBusy = 314;
inline constexpr int SimPukRequired = 316;
inline constexpr int InvalidMemoryIndex = 321;
inline constexpr int MemoryFull = 322;
inline constexpr int SmscUnknown = 330;
inline constexpr int NoNetworkService = 331;
inline constexpr int NoAckExpected = 340;
inline constexpr int Unknown = 500;
}  // namespace cms

// Verbose texts of +CMEE=2; nullptr for a number without one.
const char* cmeText(int code);
const char* cmsText(int code);

struct Final {
    // Deferred: the handler has scheduled its own completion (a slow +COPS=?);
    // Prompt: it waits for a PDU after "> "; Silent: no answer at all (a
    // fault asked for it). NoCarrier, Busy and NoAnswer end a dial or ATA
    // (V.250 call progress); Ring is only ever sent unsolicited.
    enum class Kind { Ok, Error, Cme, Cms, Deferred, Prompt, Silent, NoCarrier, Busy, NoAnswer, Ring };
    Kind kind = Kind::Ok;
    int code = 0;

    static Final ok() { return {Kind::Ok, 0}; }
    static Final error() { return {Kind::Error, 0}; }
    static Final cmeError(int n) { return {Kind::Cme, n}; }
    static Final cmsError(int n) { return {Kind::Cms, n}; }
    static Final deferred() { return {Kind::Deferred, 0}; }
    static Final prompt() { return {Kind::Prompt, 0}; }
    static Final silent() { return {Kind::Silent, 0}; }
    static Final noCarrier() { return {Kind::NoCarrier, 0}; }
    static Final busy() { return {Kind::Busy, 0}; }
    static Final noAnswer() { return {Kind::NoAnswer, 0}; }
    static Final ring() { return {Kind::Ring, 0}; }
    // Whether the result ends the command line: an error or a call that did
    // not come about.
    bool failed() const
    {
        return kind == Kind::Error || kind == Kind::Cme || kind == Kind::Cms || kind == Kind::NoCarrier
            || kind == Kind::Busy || kind == Kind::NoAnswer;
    }
};

}  // namespace virtualcard
