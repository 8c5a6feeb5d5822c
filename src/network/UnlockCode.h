#pragma once

#include <QString>

namespace unlock {
// Unlock codes have 16 digits; the card refuses anything else.
constexpr int CodeLength = 16;
constexpr const char* CodeCharacters = "0123456789";
} // namespace unlock

// OK is offered once the code has all its characters.
bool unlockOkEnabled(const QString& code);

// The language key of the message a press of OK shows, or null when the code
// goes to the card.
const char* unlockCodeFailure(const QString& code);
