#include "sms/SmsTextCounter.h"

#include "business/SmsRecord.h"
#include "business/TBL_sms.h"
#include "device/MecApi.h"
#include "sms/GsmText.h"

#include <string_view>

namespace {

struct Character {
    int units;    // UTF-16 units
    bool gsm;     // has a GSM code
    int septets;  // of a GSM character: 1, or 2 for an extension character
    int bytes;    // in UTF-8
};

Character characterAt(QStringView text, qsizetype at)
{
    const QChar unit = text[at];
    if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {2, false, 0, 4};
    const char16_t u = unit.unicode();
    const int bytes = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
    const std::u16string_view one(&u, 1);
    if (GsmText::alphabetTest(one) != GsmText::SevenBitText)
        return {1, false, 0, bytes};
    unsigned char codes[2];
    return {1, true, GsmText::toGsmCodes(one, codes, sizeof codes), bytes};
}

// Parts filled the way the store cuts a text: a character that does not
// fit whole into the current part opens the next.
struct PartFill {
    int perPart;
    int parts = 1;
    int fill = 0;

    void add(int width)
    {
        if (fill == 0 || fill + width <= perPart) {
            fill += width;
        } else {
            ++parts;
            fill = width;
        }
    }
};

// A running count of a text, character by character, for both kinds at
// once: the kind is known only when the text ends.
class Tally {
public:
    Tally(SmsKindLimits sevenBit, SmsKindLimits ucs2)
        : sevenBit_(sevenBit), ucs2_(ucs2), septetFill_{sevenBit.perPart}, unitFill_{ucs2.perPart}
    {
    }

    void add(const Character& c)
    {
        units_ += c.units;
        bytes_ += c.bytes;
        unitFill_.add(c.units);
        if (c.gsm) {
            septets_ += c.septets;
            septetFill_.add(c.septets);
        } else {
            allGsm_ = false;
        }
    }

    SmsTextCount result() const
    {
        SmsTextCount r;
        r.kind = allGsm_ ? TBL_sms::KindSevenBit : TBL_sms::KindUcs2;
        const SmsKindLimits& l = allGsm_ ? sevenBit_ : ucs2_;
        r.length = allGsm_ ? septets_ : units_;
        r.parts = r.length <= l.single ? 1 : (allGsm_ ? septetFill_ : unitFill_).parts;
        r.limit = SmsTextCounter::MaxParts * l.perPart;
        r.over = r.length > r.limit || r.parts > SmsTextCounter::MaxParts || tooLong();
        return r;
    }

    // Beyond what the store or the memo take: no longer text fits again.
    bool tooLong() const
    {
        return bytes_ > static_cast<int>(SmsTextLimit) || units_ > SmsTextCounter::MemoLimit;
    }

private:
    SmsKindLimits sevenBit_;
    SmsKindLimits ucs2_;
    PartFill septetFill_;
    PartFill unitFill_;
    bool allGsm_ = true;
    int septets_ = 0;
    int units_ = 0;
    int bytes_ = 0;
};

constexpr Character OneLetter{1, true, 1, 1};

} // namespace

SmsTextCounter::SmsTextCounter(SmsKindLimitsLookup limits) : limits_(std::move(limits)) {}

SmsKindLimits SmsTextCounter::limitsOf(int kind) const
{
    // A card that reports no limit, or a nonsensical one, gets the usual.
    const TBL_sms::Limits usual = TBL_sms::defaultLimits(mecsms::CardMemory, kind);
    SmsKindLimits l = limits_ ? limits_(kind) : SmsKindLimits{0, 0};
    if (l.single <= 0)
        l.single = usual.single;
    if (l.perPart <= 0)
        l.perPart = usual.perPart;
    return l;
}

SmsTextCount SmsTextCounter::count(QStringView text) const
{
    Tally tally(limitsOf(TBL_sms::KindSevenBit), limitsOf(TBL_sms::KindUcs2));
    for (qsizetype at = 0; at < text.size();) {
        const Character c = characterAt(text, at);
        tally.add(c);
        at += c.units;
    }
    SmsTextCount r = tally.result();
    if (r.over)
        return r;
    // Room is what one or two more plain letters would do to the text.
    tally.add(OneLetter);
    r.full = tally.result().over;
    tally.add(OneLetter);
    r.oneLeft = !r.full && tally.result().over;
    return r;
}

std::size_t SmsTextCounter::fittingLength(QStringView text) const
{
    Tally tally(limitsOf(TBL_sms::KindSevenBit), limitsOf(TBL_sms::KindUcs2));
    std::size_t fitting = 0;
    for (qsizetype at = 0; at < text.size();) {
        const Character c = characterAt(text, at);
        tally.add(c);
        at += c.units;
        if (tally.tooLong())
            break;
        // The longest start that fits is what shortening the text from its
        // end one character at a time comes to.
        if (!tally.result().over)
            fitting = static_cast<std::size_t>(at);
    }
    return fitting;
}
