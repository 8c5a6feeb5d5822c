#include "business/PbFit.h"

#include "platform/RecordText.h"
#include "sms/GsmText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

bool passesGsm(const std::string& text)
{
    return GsmText::alphabetTest(text.c_str()) == 1;
}

// Bytes the text takes as UCS-2: two per UTF-16 unit, four for a character
// beyond the basic plane. A stray byte counts as a character of its own.
std::size_t ucs2Bytes(const std::string& text)
{
    std::size_t units = 0;
    for (char c : text) {
        if (!isContinuation(c))
            units += static_cast<unsigned char>(c) >= 0xF0 ? 2 : 1;
    }
    return units * 2;
}

void dropLastCharacter(std::string& text)
{
    std::size_t n = text.size();
    while (n > 0 && isContinuation(text[n - 1]))
        --n;
    text.resize(n > 0 ? n - 1 : 0);
}

struct FieldRule {
    int entry;       // the limit entry of both kinds
    int cap;         // most bytes kept as 7-bit text
    int budgetCap;   // most bytes as UCS-2
};

void fitField(char* field, std::size_t width, const FieldRule& rule, const FieldLimits& singleByte,
              const FieldLimits& ucs2)
{
    const std::string text = fitText(std::string_view(field, strnlen(field, width)), singleByte.entry[rule.entry],
                                     ucs2.entry[rule.entry], rule.cap, rule.budgetCap, width);
    std::memset(field, 0, width);
    std::memcpy(field, text.data(), text.size());
}

template <std::size_t N>
void fitField(char (&field)[N], const FieldRule& rule, const FieldLimits& singleByte, const FieldLimits& ucs2)
{
    fitField(field, N, rule, singleByte, ucs2);
}

// A text the store does not shorten still ends inside its field.
template <std::size_t N>
void terminate(char (&field)[N])
{
    const std::size_t n = utf8PrefixLength(std::string_view(field, strnlen(field, N)), N - 1);
    std::memset(field + n, 0, N - n);
}

template <std::size_t N>
void emptyUnless(char (&field)[N], const FieldLimits& singleByte, int entry)
{
    if (singleByte.entry[entry] == 0)
        std::memset(field, 0, N);
}

} // namespace

void fitTextFields(MEC_CONTACT_RECORD& r, const FieldLimits& singleByte, const FieldLimits& ucs2)
{
    using namespace pblimit;
    fitField(r.secondText, {SecondText, 127, 128}, singleByte, ucs2);
    fitField(r.thirdText, {ThirdText, 127, 128}, singleByte, ucs2);
    fitField(r.email, {Email, 129, 130}, singleByte, ucs2);
    fitField(r.web, {Web, 127, 128}, singleByte, ucs2);
    for (auto& slot : r.numbers)
        fitField(slot.number, {Number, 49, 50}, singleByte, ucs2);
    terminate(r.name);
    terminate(r.note);

    emptyUnless(r.name, singleByte, Name);
    emptyUnless(r.secondText, singleByte, SecondText);
    emptyUnless(r.thirdText, singleByte, ThirdText);
    emptyUnless(r.email, singleByte, Email);
    emptyUnless(r.note, singleByte, Note);
    emptyUnless(r.web, singleByte, Web);
    for (int k = 0; k < 5; ++k) {
        if (k >= singleByte.entry[NumberSlots])
            std::memset(r.numbers[k].number, 0, sizeof r.numbers[k].number);
    }
}

std::string fitText(std::string_view input, int singleByteLimit, int ucs2Limit, int cap, int budgetCap,
                    std::size_t width)
{
    std::string text(input);
    const std::size_t limit = static_cast<std::size_t>(std::clamp(singleByteLimit, 0, std::max(cap, 0)));
    if (limit == 0 || passesGsm(text)) {
        text.resize(utf8PrefixLength(text, limit));
    } else {
        const std::size_t budget =
            std::min<std::size_t>(2 * static_cast<std::size_t>(std::max(ucs2Limit, 0)),
                                  static_cast<std::size_t>(std::max(budgetCap, 0)));
        while (ucs2Bytes(text) > budget) {
            dropLastCharacter(text);
            // What is left goes as 7-bit text now, and is bounded as such.
            if (passesGsm(text)) {
                text.resize(utf8PrefixLength(text, limit));
                break;
            }
        }
    }
    // UTF-8 may take more bytes than its UCS-2 form: the field bounds it too.
    text.resize(utf8PrefixLength(text, width > 0 ? width - 1 : 0));
    return text;
}
