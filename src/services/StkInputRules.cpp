/*
 * Measures and checks toolkit input text by input kind: accepts is used while typing, and
 * longEnough for the finished answer.
 */
#include "services/StkInputRules.h"

#include "sms/GsmText.h"

#include <algorithm>

namespace StkInputRules {

namespace {

bool digitsOnly(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('#') || c == QLatin1Char('*')
            || c == QLatin1Char('+');
    });
}

}  // namespace

int lengthOf(int kind, const QString& text)
{
    // GSM text counts septets from measureText, Digits counts UTF-8 bytes, and every other kind
    // counts UTF-16 units; "12#" is 3 under Digits and UCS-2 alike.
    switch (kind) {
    case GsmText:
        return GsmText::measureText(text.toUtf8().constData(), GsmText::SevenBitText);
    case Digits:
        return static_cast<int>(text.toUtf8().size());
    default:
        return static_cast<int>(text.size());
    }
}

bool accepts(int kind, const QString& text, int maxLength)
{
    switch (kind) {
    case GsmText: {
        const QByteArray utf8 = text.toUtf8();
        const int septets = GsmText::measureText(utf8.constData(), GsmText::SevenBitText);
        // A negative septet count is refused, as is text that alphabetTest does not rate as 1.
        return septets >= 0 && septets <= maxLength && GsmText::alphabetTest(utf8.constData()) == 1;
    }
    case Digits:
    case Ucs2Digits:
        return lengthOf(kind, text) <= maxLength && digitsOnly(text);
    case Ucs2Text:
        return lengthOf(kind, text) <= maxLength;
    default:
        // Yes/no and unknown kinds accept any text. Empty text passes the digit test, since all_of
        // holds for no characters.
        return true;
    }
}

bool longEnough(int kind, const QString& answer, int minLength)
{
    if (kind == YesNo)
        return true;
    return lengthOf(kind, answer) >= minLength;
}

}  // namespace StkInputRules
