#include "device/pdu/Segmenter.h"

#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/UserDataField.h"
#include "device/pdu/UserDataHeader.h"

namespace pdu {

namespace {

constexpr std::size_t MaxOctets = 140;
constexpr std::size_t MaxSeptets = 160;

// Content units (septets or octets) one message holds beside a header of
// headerOctets (length octet included; 0 for none).
std::size_t capacity(const DataCoding& coding, std::size_t headerOctets)
{
    if (septetCoded(coding)) {
        const std::size_t taken = (headerOctets * 8 + 6) / 7;
        return taken >= MaxSeptets ? 0 : MaxSeptets - taken;
    }
    const std::size_t room = headerOctets >= MaxOctets ? 0 : MaxOctets - headerOctets;
    // UCS-2 keeps whole code units.
    return coding.alphabet == Alphabet::Ucs2 && !coding.compressed ? room & ~std::size_t{1} : room;
}

// Moves a cut back so that it does not split a pair that belongs together.
std::size_t safeCut(const Sms& message, std::size_t start, std::size_t end)
{
    const auto& content = message.userData.content;
    if (end >= content.size() || end <= start + 1)
        return end;
    if (septetCoded(message.coding)) {
        // Count the escapes before the cut: an odd run means the last one
        // still waits for its character.
        std::size_t escapes = 0;
        for (std::size_t i = end; i > start && content[i - 1] == GsmEscape; --i)
            ++escapes;
        return escapes % 2 == 1 ? end - 1 : end;
    }
    if (message.coding.alphabet == Alphabet::Ucs2 && !message.coding.compressed && end >= start + 4) {
        const unsigned lastUnitHigh = content[end - 2];
        if (lastUnitHigh >= 0xD8 && lastUnitHigh <= 0xDB)
            return end - 2;
    }
    return end;
}

}  // namespace

Segmented segment(const Sms& message, std::uint16_t reference, bool wideReference)
{
    Segmented result;
    std::vector<std::uint8_t> header;
    result.error = buildHeader(message.userData, header);
    if (result.error != Error::None)
        return result;

    const auto& content = message.userData.content;
    if (content.size() <= capacity(message.coding, header.size())) {
        result.parts.push_back(message);
        return result;
    }

    UserData withConcat = message.userData;
    withConcat.concatenation = Concatenation{reference, 1, 1, wideReference};
    result.error = buildHeader(withConcat, header);
    if (result.error != Error::None)
        return result;
    const std::size_t room = capacity(message.coding, header.size());
    if (room < 2) {
        result.error = Error::TooLong;
        return result;
    }

    std::vector<std::pair<std::size_t, std::size_t>> slices;
    for (std::size_t start = 0; start < content.size();) {
        const std::size_t end = safeCut(message, start, std::min(content.size(), start + room));
        slices.emplace_back(start, end);
        start = end;
    }
    if (slices.size() > 255) {
        result.error = Error::TooLong;
        return result;
    }
    for (std::size_t i = 0; i < slices.size(); ++i) {
        Sms part = message;
        part.userData.concatenation = Concatenation{reference, static_cast<std::uint8_t>(slices.size()),
                                                    static_cast<std::uint8_t>(i + 1), wideReference};
        part.userData.content.assign(content.begin() + static_cast<std::ptrdiff_t>(slices[i].first),
                                     content.begin() + static_cast<std::ptrdiff_t>(slices[i].second));
        result.parts.push_back(std::move(part));
    }
    return result;
}

}  // namespace pdu
