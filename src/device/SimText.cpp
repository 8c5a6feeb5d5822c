#include "device/SimText.h"

#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Hex.h"
#include "device/pdu/Utf.h"

std::vector<std::uint8_t> hexBytes(const std::string& hex)
{
    return pdu::fromHex(hex).value_or(std::vector<std::uint8_t>{});
}

namespace {

std::string ucs2Text(std::span<const std::uint8_t> bytes)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
        if (unit == 0xFFFF)
            break;
        // Surrogates are not valid on their own in UCS-2; show a replacement.
        pdu::appendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : char32_t(unit));
    }
    return out;
}

// 0x81 len base8 / 0x82 len base16: bytes below 0x80 are GSM codes, the
// others an offset from the base.
std::string baseText(std::span<const std::uint8_t> chars, char32_t base)
{
    std::string out;
    for (std::uint8_t b : chars) {
        if (b == 0xFF)
            break;
        if (b < 0x80)
            pdu::appendUtf8(out, pdu::gsmToUnicode(b));
        else
            pdu::appendUtf8(out, base + (b & 0x7F));
    }
    return out;
}

} // namespace

std::string simAlphaText(std::span<const std::uint8_t> field)
{
    if (field.empty())
        return {};
    if (field[0] == 0x80)
        return ucs2Text(field.subspan(1));
    if (field[0] == 0x81 && field.size() >= 3) {
        const std::size_t count = std::min<std::size_t>(field[1], field.size() - 3);
        return baseText(field.subspan(3, count), char32_t(field[2]) << 7);
    }
    if (field[0] == 0x82 && field.size() >= 4) {
        const std::size_t count = std::min<std::size_t>(field[1], field.size() - 4);
        return baseText(field.subspan(4, count), (char32_t(field[2]) << 8) | field[3]);
    }
    std::vector<std::uint8_t> codes;
    for (std::uint8_t b : field) {
        if (b == 0xFF)
            break;
        codes.push_back(b & 0x7F);
    }
    return pdu::gsmToUtf8(codes);
}

bool simNormalEnding(int sw1, int sw2)
{
    switch (sw1) {
    case 0x90:
    case 0x91:
    case 0x9F:
    case 0x61:
        return true;
    case 0x92:
        return (sw2 & 0xF0) == 0;
    default:
        return false;
    }
}
