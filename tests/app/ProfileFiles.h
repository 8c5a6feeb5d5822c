#pragma once

#include "InternetProfile.h"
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
    const DialProfile profile = internetProfile();
    ASSERT_EQ(store.appendProfile(profile), ProfileResult::Ok);
    ASSERT_EQ(store.writeDefaultProfile(profile), ProfileResult::Ok);
}
