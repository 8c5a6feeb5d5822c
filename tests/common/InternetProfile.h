#pragma once

#include "dataconn/DialProfile.h"

// The connection profile the program ships: "Internet" on *99#, everything
// from the network, PAP, no user name.
inline DialProfile internetProfile()
{
    DialProfile profile{};
    setProfileText(profile.Name, QStringLiteral("Internet"));
    setProfileText(profile.DialNum, QStringLiteral("*99#"));
    setProfileFlag(profile.IsAutoGetAPN, true);
    setProfileFlag(profile.IsAutoGetDNS, true);
    setProfileFlag(profile.IsAutoGetPDP, true);
    setProfileText(profile.pdpType, QStringLiteral("IP"));
    setProfileText(profile.AuthType, QStringLiteral("PAP"));
    setProfileFlag(profile.askUserAndPass, false);
    setProfileFlag(profile.SaveuserAndPass, false);
    return profile;
}
