#pragma once

#include "dataconn/DialProfile.h"

#include <QString>

#include <optional>

// What the card is given of a profile before a dial-up connection: the
// packet context (MEC_SetModemPara) and, where the card takes it, the
// authentication of the context (MEC_SetModemAuth).
struct ModemParameters {
    QString pdpType;     // "IP" or "PPP"
    QString apn;         // empty: the network assigns it
    QString pdpAddress;  // empty: the network assigns it
    // The profile's own user name and password for +CGAUTH; none when the
    // profile keeps none, asks for them at each dial, or holds a character
    // the card cannot take in them.
    bool hasCredentials = false;
    int authProtocol = 1;  // 1 PAP, 2 CHAP, as TS 27.007 numbers them
    QString userName;
    QString password;

    // Nothing of the context to give: the card keeps the context it has
    // (an APN set there by the user or the operator's own software).
    bool leavesCardContext() const { return apn.isEmpty() && pdpAddress.isEmpty(); }
};

// The parameters of a profile; nullopt when a field holds something the card
// must not be sent (a stray character would change the AT command), with
// `problemKey`, when given, set to the language key that tells the user
// which field. An APN typed in double quotes goes to the card without them.
std::optional<ModemParameters> modemParametersOf(const DialProfile& profile, const char** problemKey = nullptr);
