#pragma once

#include "dataconn/ProfileInput.h"
#include "dataconn/ProfileStore.h"

// The language keys the profile screens show. An input check is shown as
// information, a failed file operation as a warning.

// The key for a refused input; nullptr for Ok.
const char* inputCheckMessageKey(ProfileInputCheck check, const ProfileInput& input);

// The key for a store operation that failed; nullptr for Ok.
const char* profileResultMessageKey(ProfileResult result);
