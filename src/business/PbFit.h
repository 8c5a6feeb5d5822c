#pragma once

#include "business/PbRecords.h"
#include "device/MecApi.h"

#include <cstddef>
#include <string>
#include <string_view>

// Bounds a contact's texts by its storage's limits before it is written:
// the second and third text, the e-mail, the web address and the five
// numbers are cut to what the storage holds in the coding they will take
// (GSM 7-bit when the text passes the GSM-alphabet test, else UCS-2); a
// field the storage does not have is emptied, and so is every number slot
// past the storage's count. The name and the note are not shortened (the
// editor bounds them). Texts are never cut inside a UTF-8 character and
// always end in a NUL within their field.
void fitTextFields(MEC_CONTACT_RECORD& record, const FieldLimits& singleByte, const FieldLimits& ucs2);

// One text by the same rule: as 7-bit text at most min(singleByteLimit,
// cap) bytes; as UCS-2 at most min(2 * ucs2Limit, budgetCap) bytes, ending
// early once what is left is 7-bit text; never more than width - 1 bytes.
std::string fitText(std::string_view text, int singleByteLimit, int ucs2Limit, int cap, int budgetCap,
                    std::size_t width);
