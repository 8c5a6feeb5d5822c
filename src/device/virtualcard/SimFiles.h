#pragma once

// The elementary files of the SIM that +CRSM reaches, built from the card
// state, and the few commands of TS 51.011 a client sends through it. The
// answer carries the status words as the SIM gives them.

#include "device/virtualcard/CardState.h"

#include <string>

namespace virtualcard {

struct SimRequest {
    int command = 0;   // 176 READ BINARY, 178 READ RECORD, 192 GET RESPONSE, 242 STATUS
    int fileId = 0;
    int p1 = 0;
    int p2 = 0;
    int p3 = 0;
    bool chv1Verified = false;
};

struct SimResponse {
    int sw1 = 0x90;
    int sw2 = 0;
    std::string data;  // hex, upper case
};

SimResponse simAccess(const CardState& state, const SimRequest& request);

}  // namespace virtualcard
