#pragma once

#include "business/SmsRecord.h"

#include <memory>
#include <vector>

using SmsList = std::vector<std::unique_ptr<SMS_RECORD>>;

// Joins the parts of long messages in one storage's list into one entry
// each, at the end of the list; entries still missing parts take part
// again, complete ones are left alone.
void mergeLongMessages(SmsList& list);
