#pragma once

// The dial-up service's log lines, category datacard.dialup: what pppd
// said, which port was chosen, and what could not be understood.

#include <string>

namespace dialup {

void dialupLogInfo(const std::string& line);
void dialupLogWarning(const std::string& line);

}  // namespace dialup
