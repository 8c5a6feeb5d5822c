#include "device/stk/StkText.h"

#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Septets.h"
#include "device/pdu/Utf.h"

namespace stk {

namespace {

constexpr std::uint8_t kUnknownCode = 0x3F;  // '?' in the default alphabet

std::string gsmCodesToUtf8(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> codes;
    codes.reserve(bytes.size());
    for (const std::uint8_t b : bytes)
        codes.push_back(b < 0x80 ? b : kUnknownCode);
    return pdu::gsmToUtf8(codes);
}

std::span<const std::uint8_t> withoutFiller(std::span<const std::uint8_t> bytes)
{
    std::size_t n = bytes.size();
    while (n > 0 && bytes[n - 1] == 0xFF)
        --n;
    return bytes.first(n);
}

// 0x81 and 0x82: a character count, a base, then bytes that are either a
// default-alphabet code (below 0x80) or an offset from the base.
std::string baseCodedToUtf8(std::span<const std::uint8_t> v, std::size_t headerLength)
{
    if (v.size() < headerLength)
        return {};
    const std::size_t count = v[1];
    const char16_t base = headerLength == 3 ? static_cast<char16_t>(v[2] << 7)
                                            : static_cast<char16_t>((v[2] << 8) | v[3]);
    std::string out;
    const auto chars = v.subspan(headerLength);
    for (std::size_t i = 0; i < chars.size() && i < count; ++i) {
        const std::uint8_t b = chars[i];
        if (b < 0x80) {
            out += gsmCodesToUtf8(chars.subspan(i, 1));
        } else {
            const char16_t unit = static_cast<char16_t>(base + (b & 0x7F));
            std::size_t index = 0;
            pdu::appendUtf8(out, pdu::nextUtf16CodePoint(unit, 0, index));
        }
    }
    return out;
}

}  // namespace

std::string alphaToUtf8(std::span<const std::uint8_t> value)
{
    if (value.empty())
        return {};
    switch (value[0]) {
    case 0x80: {
        auto ucs2 = value.subspan(1);
        std::size_t n = ucs2.size() & ~std::size_t{1};
        while (n >= 2 && ucs2[n - 1] == 0xFF && ucs2[n - 2] == 0xFF)
            n -= 2;
        return pdu::ucs2ToUtf8(ucs2.first(n));
    }
    case 0x81:
        return baseCodedToUtf8(value, 3);
    case 0x82:
        return baseCodedToUtf8(value, 4);
    default:
        return gsmCodesToUtf8(withoutFiller(value));
    }
}

std::optional<std::string> textStringToUtf8(std::span<const std::uint8_t> value)
{
    if (value.empty())
        return std::string();
    const std::uint8_t dcs = value[0];
    const auto data = value.subspan(1);
    // Coding group 1111 says 7-bit or 8-bit in bit 2; the general groups
    // (0xxx, uncompressed) in bits 2-3; the rest is not used for toolkit texts.
    std::uint8_t coding = 0xFF;
    if ((dcs & 0xF0) == 0xF0)
        coding = dcs & 0x04;
    else if ((dcs & 0x80) == 0 && (dcs & 0x20) == 0)
        coding = dcs & 0x0C;
    switch (coding) {
    case DcsPacked: {
        std::size_t septets = data.size() * 8 / 7;
        auto codes = pdu::unpackSeptets(data, septets);
        if (!codes)
            return std::nullopt;
        // Seven spare bits at the end are filled with CR, not a character.
        if (data.size() % 7 == 0 && !codes->empty() && codes->back() == 0x0D)
            codes->pop_back();
        return gsmCodesToUtf8(*codes);
    }
    case DcsGsm8:
        return gsmCodesToUtf8(data);
    case DcsUcs2:
        return pdu::ucs2ToUtf8(data);
    default:
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> textStringValue(std::uint8_t dcs, std::string_view utf8)
{
    std::vector<std::uint8_t> out{dcs};
    if (dcs == DcsUcs2) {
        const auto ucs2 = pdu::utf8ToUcs2(utf8);
        out.insert(out.end(), ucs2.begin(), ucs2.end());
        return out;
    }
    const auto codes = pdu::utf8ToGsm(utf8);
    if (!codes)
        return std::nullopt;
    if (dcs == DcsPacked) {
        auto septets = *codes;
        // Seven spare bits would read as an '@': they carry a CR instead.
        if (septets.size() % 8 == 7)
            septets.push_back(0x0D);
        const auto packed = pdu::packSeptets(septets);
        out.insert(out.end(), packed.begin(), packed.end());
    } else {
        out.insert(out.end(), codes->begin(), codes->end());
    }
    return out;
}

}  // namespace stk
