/*
 * Reads and writes the length fields of SIM toolkit TLVs and cuts a command body into
 * COMPREHENSION-TLVs. The values are spans into the caller's buffer, so that buffer must outlive
 * the result. splitTlvs calls readLength for each object and fails the whole walk on the first bad
 * tag or length.
 */
#include "device/stk/StkTlv.h"

namespace stk {

std::optional<std::size_t> readLength(std::span<const std::uint8_t> data, std::size_t& pos)
{
    if (pos >= data.size())
        return std::nullopt;
    const std::uint8_t first = data[pos];
    if (first < 0x80) {
        ++pos;
        return first;
    }
    // Only 0x81 (one length byte) and 0x82 (two) are long forms; any other first byte of 0x80 or
    // above gives extra 0 and fails.
    const std::size_t extra = first == 0x81 ? 1 : first == 0x82 ? 2 : 0;
    if (extra == 0 || data.size() - pos - 1 < extra)
        return std::nullopt;
    std::size_t n = 0;
    // Big-endian: 0x82 0x01 0x2C gives 0x012C, 300.
    for (std::size_t i = 1; i <= extra; ++i)
        n = (n << 8) | data[pos + i];
    pos += 1 + extra;
    return n;
}

void appendLength(std::vector<std::uint8_t>& out, std::size_t n)
{
    if (n < 0x80) {
        out.push_back(static_cast<std::uint8_t>(n));
    } else if (n <= 0xFF) {
        out.push_back(0x81);
        out.push_back(static_cast<std::uint8_t>(n));
    } else {
        out.push_back(0x82);
        out.push_back(static_cast<std::uint8_t>(n >> 8));
        out.push_back(static_cast<std::uint8_t>(n));
    }
}

std::optional<std::vector<Tlv>> splitTlvs(std::span<const std::uint8_t> data)
{
    std::vector<Tlv> out;
    std::size_t pos = 0;
    while (pos < data.size()) {
        Tlv tlv;
        const std::uint8_t first = data[pos++];
        if (first == 0x7F) {
            // Three-byte tag: the comprehension bit leads the next byte.
            if (data.size() - pos < 2)
                return std::nullopt;
            tlv.required = (data[pos] & 0x80) != 0;
            tlv.tag = 0x10000u | ((data[pos] & 0x7Fu) << 8) | data[pos + 1];
            pos += 2;
        } else if (first == 0x00 || first == 0xFF || first == 0x80) {
            return std::nullopt;  // not a tag of a COMPREHENSION-TLV
        } else {
            tlv.required = (first & 0x80) != 0;
            tlv.tag = first & 0x7F;
        }
        const auto length = readLength(data, pos);
        // Comparing with the bytes left, rather than adding pos and length, cannot overflow; a
        // value that runs past the end rejects the whole list.
        if (!length || *length > data.size() - pos)
            return std::nullopt;
        tlv.value = data.subspan(pos, *length);
        pos += *length;
        out.push_back(tlv);
    }
    return out;
}

}  // namespace stk
