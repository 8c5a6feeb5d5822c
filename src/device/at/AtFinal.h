#pragma once

// The terminator table: which lines end a command and how. Pure functions,
// shared by the engine and its tests.

#include "device/at/AtTypes.h"

#include <optional>
#include <string_view>

namespace at {

struct Final {
    Outcome outcome = Outcome::Ok;
    int code = -1;
    std::string text;
    bool callProgress = false;  // NO CARRIER, BUSY, NO ANSWER, NO DIALTONE, CONNECT
};

// nullopt when line is not a final result code. "+CME ERROR: SIM PIN
// required" comes back with its TS 27.007 number (11); a text that has no
// number keeps code -1 and the text.
std::optional<Final> classifyFinal(std::string_view line);

// TS 27.007 9.2 verbose texts to numbers (case and blanks ignored); -1 when
// unknown. The same for TS 27.005 +CMS ERROR texts.
int cmeCodeFromText(std::string_view text);
int cmsCodeFromText(std::string_view text);

}  // namespace at
