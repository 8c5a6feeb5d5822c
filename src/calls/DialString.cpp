#include "calls/DialString.h"

#include "calls/CallSlots.h"

bool isDialCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u'*' || u == u'#' || u == u'+' || u == u'P' || u == u'W';
}

bool isToneCharacter(QChar c)
{
    return isDialCharacter(c) && c != u'+' && c != u'P' && c != u'W';
}

NumberCheck checkNumber(const QString& text)
{
    if (text.isEmpty())
        return NumberCheck::Empty;
    // Every character is checked, not only those a slot keeps: the whole
    // text goes to the card.
    for (QChar c : text)
        if (!isDialCharacter(c))
            return NumberCheck::Invalid;
    // Something must be dialled before the pause or wait, and the card
    // takes '+' only as the first character of what it dials.
    if (text.front() == u'P' || text.front() == u'W')
        return NumberCheck::Invalid;
    for (qsizetype i = 1; i < text.size() && text.at(i) != u'P' && text.at(i) != u'W'; ++i)
        if (text.at(i) == u'+')
            return NumberCheck::Invalid;
    if (text.size() > CallSlots::TextLimit)
        return NumberCheck::TooLong;
    return NumberCheck::Valid;
}

void DialString::split(const QString& text)
{
    qsizetype at = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'P' || text.at(i) == u'W') {
            at = i;
            break;
        }
    }
    if (at < 0) {
        dialPart.clear();
        suffix.clear();
        pending = false;
        return;
    }
    dialPart = text.left(at);
    suffix = text.mid(at);
    pending = true;
}

void DialString::dropSuffix()
{
    suffix.clear();
    pending = false;
    paused = false;
}
