#pragma once

// What the toolkit's input dialog lets the user type, by input kind, and
// whether an answer is long enough. Plain logic, tested without a window.
//
// Kinds: 0 text in the GSM default alphabet, 1 yes or no, 2 digits,
// 3 UCS-2 text, 4 UCS-2 digits. Lengths are the card's, in characters:
// septets for the default alphabet, UTF-16 units for UCS-2.

#include <QString>

namespace StkInputRules {

enum Kind : int { GsmText = 0, YesNo = 1, Digits = 2, Ucs2Text = 3, Ucs2Digits = 4 };

// Whether text may stand in the input while typing: within the maximum and
// of the kind's characters ("0-9", "#", "*", "+" for digits).
bool accepts(int kind, const QString& text, int maxLength);
// Whether an answer reaches the minimum.
bool longEnough(int kind, const QString& answer, int minLength);
// The length the kind counts.
int lengthOf(int kind, const QString& text);

}  // namespace StkInputRules
