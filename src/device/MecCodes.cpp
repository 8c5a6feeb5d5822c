#include "device/MecCodes.h"

namespace mec {

std::uint16_t fromCmeError(int cme)
{
    // +CME ERROR values of 3GPP TS 27.007, clause 9.2.
    struct Entry {
        int cme;
        std::uint16_t code;
    };
    static constexpr Entry table[] = {
        {3, Failed},         // operation not allowed
        {4, NotSupported},   // operation not supported
        {10, NoSim},         // SIM not inserted
        {11, Failed},        // SIM PIN required
        {12, Blocked},       // SIM PUK required: the PIN is blocked
        {13, NoSim},         // SIM failure
        {14, SimBusy},       // SIM busy
        {15, NoSim},         // SIM wrong
        {16, WrongPassword}, // incorrect password
        {17, Failed},        // SIM PIN2 required
        {18, Blocked},       // SIM PUK2 required
        {21, Failed},        // invalid index
        {22, NoRecord},      // not found
        {24, BadArgument},   // text string too long
        {25, BadArgument},   // invalid characters in text string
        {30, Failed},        // no network service
        {40, Failed},        // network personalisation PIN required
        {100, Failed},       // unknown
    };
    for (const Entry& e : table)
        if (e.cme == cme)
            return e.code;
    return Failed;
}

std::uint16_t fromCmsError(int cms)
{
    struct Entry {
        int cms;
        std::uint16_t code;
    };
    static constexpr Entry table[] = {
        {302, Failed},       // operation not allowed
        {303, NotSupported}, // operation not supported
        {304, BadArgument},  // invalid PDU mode parameter
        {305, BadArgument},  // invalid text mode parameter
        {310, NoSim},        // SIM not inserted
        {311, Failed},       // SIM PIN required
        {313, NoSim},        // SIM failure
        {314, SimBusy},      // SIM busy
        {315, NoSim},        // SIM wrong
        {321, NoRecord},     // invalid memory index
        {322, StorageFull},  // memory full
        {330, SendRefused},  // SMSC address unknown
        {331, SendRefused},  // no network service
        {332, Timeout},      // network timeout
        {500, Failed},       // unknown error
    };
    for (const Entry& e : table)
        if (e.cms == cms)
            return e.code;
    // 0..255: the network or the SIM refused the message (barred,
    // unassigned number, congestion, ...).
    if (cms >= 0 && cms < 256)
        return SendRefused;
    return Failed;
}

std::uint16_t fromPlainError(std::string_view command)
{
    struct Entry {
        std::string_view command;
        std::uint16_t code;
    };
    static constexpr Entry table[] = {
        // The SIM's state can always be read while there is a SIM: the
        // query fails only when none is inserted or it does not answer.
        {"AT+CPIN?", NoSim},
    };
    for (const Entry& e : table)
        if (e.command == command)
            return e.code;
    return Failed;
}

} // namespace mec
