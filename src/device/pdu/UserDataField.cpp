#include "device/pdu/UserDataField.h"

#include "device/pdu/Septets.h"
#include "device/pdu/UserDataHeader.h"

namespace pdu {

namespace {

constexpr std::size_t MaxOctets = 140;
constexpr std::size_t MaxSeptets = 160;

// Septets a header of headerOctets (length octet included) occupies,
// padding to the septet boundary included.
std::size_t headerSeptets(std::size_t headerOctets)
{
    return (headerOctets * 8 + 6) / 7;
}

}  // namespace

bool septetCoded(const DataCoding& coding)
{
    return coding.alphabet == Alphabet::Gsm7 && !coding.compressed;
}

Error readUserData(Reader& reader, const DataCoding& coding, bool hasHeader, UserData& out)
{
    std::uint8_t length = 0;
    if (!reader.read(length))
        return Error::Truncated;
    const bool septets = septetCoded(coding);
    if (length > (septets ? MaxSeptets : MaxOctets))
        return Error::BadValue;
    const std::size_t octetCount = septets ? packedLength(length) : length;
    std::span<const std::uint8_t> octets;
    if (!reader.read(octetCount, octets))
        return Error::Truncated;
    if (!reader.onlyFillerLeft())
        return Error::LengthMismatch;

    // A header indicator over no user data at all announces nothing that
    // could be misread: the message is simply empty.
    if (octets.empty())
        hasHeader = false;
    std::size_t headerOctets = 0;
    if (hasHeader) {
        headerOctets = 1 + std::size_t{octets[0]};
        const bool fits = septets ? headerSeptets(headerOctets) <= length : headerOctets <= length;
        if (!fits)
            return Error::LengthMismatch;
        const Error error = parseHeader(octets.subspan(1, headerOctets - 1), out);
        if (error != Error::None)
            return error;
    }

    if (septets) {
        const std::size_t skipped = hasHeader ? headerSeptets(headerOctets) : 0;
        const auto fillBits = static_cast<unsigned>(skipped * 7 - headerOctets * 8);
        auto codes = unpackSeptets(octets.subspan(headerOctets), length - skipped, fillBits);
        if (!codes)
            return Error::LengthMismatch;
        out.content = std::move(*codes);
    } else {
        const auto body = octets.subspan(headerOctets);
        out.content.assign(body.begin(), body.end());
    }
    return Error::None;
}

Error writeUserData(std::vector<std::uint8_t>& out, const DataCoding& coding, const UserData& data)
{
    std::vector<std::uint8_t> header;
    const Error error = buildHeader(data, header);
    if (error != Error::None)
        return error;

    if (!septetCoded(coding)) {
        if (header.size() + data.content.size() > MaxOctets)
            return Error::TooLong;
        out.push_back(static_cast<std::uint8_t>(header.size() + data.content.size()));
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), data.content.begin(), data.content.end());
        return Error::None;
    }

    for (const std::uint8_t code : data.content) {
        if (code > 0x7F)
            return Error::BadValue;
    }
    const std::size_t skipped = header.empty() ? 0 : headerSeptets(header.size());
    if (header.size() > MaxOctets || skipped + data.content.size() > MaxSeptets)
        return Error::TooLong;
    out.push_back(static_cast<std::uint8_t>(skipped + data.content.size()));
    out.insert(out.end(), header.begin(), header.end());
    const auto fillBits = static_cast<unsigned>(skipped * 7 - header.size() * 8);
    const std::vector<std::uint8_t> packed = packSeptets(data.content, fillBits);
    out.insert(out.end(), packed.begin(), packed.end());
    return Error::None;
}

}  // namespace pdu
