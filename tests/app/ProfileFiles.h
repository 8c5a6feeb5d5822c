#pragma once

#include "dataconn/ProfileStore.h"

#include <QFile>
#include <gtest/gtest.h>

// The profile files as the program ships them, in the working folder: one
// built-in profile, which is the default.
inline void writeShippedProfiles()
{
    ProfileStore store(QStringLiteral("."));
    if (QFile::exists(store.path(ProfileStore::ProfilesFile)))
        return;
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
    ASSERT_EQ(store.appendProfile(profile), ProfileResult::Ok);
    ASSERT_EQ(store.writeDefaultProfile(profile), ProfileResult::Ok);
}
