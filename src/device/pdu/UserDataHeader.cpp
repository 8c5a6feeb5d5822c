#include "device/pdu/UserDataHeader.h"

namespace pdu {

namespace {

constexpr std::uint8_t ConcatShort = 0x00;
constexpr std::uint8_t ConcatWide = 0x08;

// A part number of 0 or beyond the total makes a receiver ignore the
// element (TS 23.040 9.2.3.24.1), so such an element is kept uninterpreted.
bool usable(const Concatenation& c)
{
    return c.total != 0 && c.sequence != 0 && c.sequence <= c.total;
}

}  // namespace

Error parseHeader(std::span<const std::uint8_t> header, UserData& out)
{
    std::size_t pos = 0;
    while (pos < header.size()) {
        if (header.size() - pos < 2)
            return Error::LengthMismatch;
        const std::uint8_t id = header[pos];
        const std::uint8_t length = header[pos + 1];
        pos += 2;
        if (length > header.size() - pos)
            return Error::LengthMismatch;
        const auto data = header.subspan(pos, length);
        pos += length;

        Concatenation concat;
        bool interpreted = false;
        if (id == ConcatShort && length == 3) {
            concat = {data[0], data[1], data[2], false};
            interpreted = usable(concat);
        } else if (id == ConcatWide && length == 4) {
            concat = {static_cast<std::uint16_t>(data[0] << 8 | data[1]), data[2], data[3], true};
            interpreted = usable(concat);
        }
        // A repeated element counts in its last occurrence.
        if (interpreted)
            out.concatenation = concat;
        else
            out.otherElements.push_back({id, std::vector<std::uint8_t>(data.begin(), data.end())});
    }
    return Error::None;
}

Error buildHeader(const UserData& data, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (!data.hasHeader())
        return Error::None;
    out.push_back(0);  // length, filled in below
    if (const auto& c = data.concatenation) {
        if (!usable(*c))
            return Error::BadValue;
        if (c->wideReference) {
            out.insert(out.end(), {ConcatWide, 4, static_cast<std::uint8_t>(c->reference >> 8),
                                   static_cast<std::uint8_t>(c->reference & 0xFF), c->total,
                                   c->sequence});
        } else {
            if (c->reference > 0xFF)
                return Error::BadValue;
            out.insert(out.end(), {ConcatShort, 3, static_cast<std::uint8_t>(c->reference),
                                   c->total, c->sequence});
        }
    }
    for (const auto& element : data.otherElements) {
        if (element.data.size() > 0xFF)
            return Error::TooLong;
        out.push_back(element.id);
        out.push_back(static_cast<std::uint8_t>(element.data.size()));
        out.insert(out.end(), element.data.begin(), element.data.end());
    }
    if (out.size() - 1 > 0xFF)
        return Error::TooLong;
    out[0] = static_cast<std::uint8_t>(out.size() - 1);
    return Error::None;
}

}  // namespace pdu
