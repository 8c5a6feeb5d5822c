#pragma once

// The message editor's count of its text: the kind (7-bit when every
// character has a GSM code, else UCS-2), the length in that kind's units,
// the messages it goes out as, and whether it still fits.
//
// A text fits when it goes out in at most five parts of the card memory's
// per-part limit and the message store takes it whole (SmsTextLimit bytes
// of UTF-8, which any text of five parts fits). Parts are counted the way the store cuts them: a character of two
// units (an extension character's escape and code, a surrogate pair) never
// straddles two parts, so such a character at a part's end opens the next.

#include "business/SmsTextParts.h"

#include <QStringView>

#include <cstddef>

struct SmsTextCount {
    int kind = 2;         // TBL_sms::KindSevenBit or KindUcs2
    int length = 0;       // septets (7-bit) or UTF-16 units (UCS-2)
    int parts = 1;        // messages the text goes out as
    int limit = 0;        // five parts' worth of units
    bool over = false;    // more than the editor takes
    bool full = false;    // fits, and not one more character would
    bool oneLeft = false; // fits, and exactly one more character would
};

class SmsTextCounter {
public:
    static constexpr int MaxParts = 5;
    // The memo holds at most this many UTF-16 units.
    static constexpr int MemoLimit = 1550;

    // limits: per kind (2, 4) the single-message and per-part limits; a
    // limit that is not positive is taken from the store's defaults.
    explicit SmsTextCounter(SmsKindLimitsLookup limits);

    SmsTextCount count(QStringView text) const;
    // UTF-16 units of the longest start of the text that fits; whole
    // characters only.
    std::size_t fittingLength(QStringView text) const;

private:
    SmsKindLimits limitsOf(int kind) const;

    SmsKindLimitsLookup limits_;
};
