#include "business/SmsTextParts.h"

#include "business/SmsRecord.h"
#include "device/MecApi.h"
#include "device/pdu/GsmAlphabet.h"
#include "platform/RecordText.h"
#include "sms/GsmText.h"

#include <algorithm>

namespace {

constexpr std::size_t DeviceTextSize = sizeof(MEC_SMS_RECORD::text);
constexpr int MaxParts = 255;

// The ends of the parts of a text of `size` units cut every `perPart`
// units (0: one part), moved one unit back where a cut would split a pair
// (an escape and its code, a surrogate pair): the recipient would see the
// wrong character. Such a text may then need one part more.
template <class SplitsPair>
std::vector<std::size_t> partEnds(std::size_t size, std::size_t perPart, SplitsPair splitsPair)
{
    std::vector<std::size_t> ends;
    std::size_t from = 0;
    do {
        std::size_t to = perPart > 0 ? std::min(size, from + perPart) : size;
        if (to < size && to - from > 1 && splitsPair(to))
            --to;
        ends.push_back(to);
        from = to;
    } while (from < size);
    return ends;
}

} // namespace

std::uint16_t cutSmsText(std::string_view utf8, const SmsKindLimitsLookup& limits, bool gsmCodes,
                         SmsTextParts& out)
{
    out = SmsTextParts{};
    const std::string text(utf8.substr(0, utf8PrefixLength(utf8, SmsTextLimit)));
    const int kind = GsmText::alphabetTest(text.c_str());
    if (kind != GsmText::SevenBitText && kind != GsmText::Ucs2Text)
        return smsresult::InvalidStorage;
    out.sevenBit = kind == GsmText::SevenBitText;
    out.length = GsmText::measureText(text.c_str(), kind);
    if (out.length < 0)
        return smsresult::InvalidStorage;
    const SmsKindLimits l = limits(out.sevenBit ? 2 : 4);
    out.isLong = out.length > l.single;
    const int count = out.isLong ? GsmText::partsNeeded(out.length, l.single, l.perPart) : 1;
    // A part number is one byte: limits that would need more parts are
    // not the card's.
    if (count > MaxParts)
        return smsresult::InvalidStorage;
    const std::size_t p = out.isLong ? static_cast<std::size_t>(l.perPart) : 0;

    const std::u16string units = pdu::utf8ToUtf16(text);
    if (out.sevenBit && gsmCodes) {
        std::string codes(units.size() * 2 + 1, '\0');
        const int n = GsmText::toGsmCodes(units, reinterpret_cast<unsigned char*>(codes.data()), codes.size());
        if (n < 0)
            return smsresult::InvalidStorage;
        codes.resize(static_cast<std::size_t>(n));
        // Septet slices: an extension character counts two everywhere.
        std::size_t from = 0;
        for (const std::size_t to : partEnds(codes.size(), p, [&](std::size_t at) {
                 return static_cast<unsigned char>(codes[at - 1]) == pdu::GsmEscape;
             })) {
            out.parts.push_back(codes.substr(from, std::min(to - from, DeviceTextSize)));
            from = to;
        }
        return out.parts.size() > MaxParts ? smsresult::InvalidStorage : smsresult::Ok;
    }
    std::size_t from = 0;
    for (const std::size_t to : partEnds(units.size(), p, [&](std::size_t at) {
             return units[at - 1] >= 0xD800 && units[at - 1] <= 0xDBFF;
         })) {
        const std::string part = pdu::utf16ToUtf8(std::u16string_view(units).substr(from, to - from));
        out.parts.push_back(part.substr(0, utf8PrefixLength(part, DeviceTextSize)));
        from = to;
    }
    return out.parts.size() > MaxParts ? smsresult::InvalidStorage : smsresult::Ok;
}
