#include "device/pdu/AddressField.h"

#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Septets.h"

namespace pdu {

namespace {

// Ten octets of digits at most in both kinds of address.
constexpr std::size_t MaxDigits = 20;
constexpr std::size_t MaxAddressOctets = 10;

constexpr char digitChars[] = "0123456789*#abc";

std::uint8_t typeOctet(const Address& address)
{
    return static_cast<std::uint8_t>(0x80 | (static_cast<unsigned>(address.type) & 7) << 4 |
                                     (address.plan & 0x0F));
}

// Bit 7 of the type octet should be 1, but networks and SIMs send 0x01 or
// 0x11 too and every other reader takes them; the type and plan are read
// from bits 6..0 either way, and writing sets bit 7 again.
void splitTypeOctet(std::uint8_t octet, Address& out)
{
    out.type = static_cast<NumberType>((octet >> 4) & 7);
    out.plan = octet & 0x0F;
}

// digits semi-octets, low nibble first; an odd count ends in the 0xF mark.
// An end mark before the count is reached ends the number there: the field's
// length still holds, and the digits up to the mark are what the sender
// wrote.
void readDigits(std::span<const std::uint8_t> octets, std::size_t digits, std::string& out)
{
    out.clear();
    out.reserve(digits);
    for (std::size_t i = 0; i < digits; ++i) {
        const unsigned nibble = (i % 2 == 0) ? (octets[i / 2] & 0x0F) : (octets[i / 2] >> 4);
        if (nibble == 0x0F)
            return;
        out.push_back(digitChars[nibble]);
    }
}

int digitValue(char c)
{
    for (int i = 0; i < 15; ++i) {
        if (digitChars[i] == c)
            return i;
    }
    return -1;
}

Error writeDigits(std::vector<std::uint8_t>& out, const std::string& digits)
{
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int low = digitValue(digits[i]);
        const int high = i + 1 < digits.size() ? digitValue(digits[i + 1]) : 0x0F;
        if (low < 0 || high < 0)
            return Error::BadValue;
        out.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    return Error::None;
}

}  // namespace

Error readAddress(Reader& reader, Address& out)
{
    std::uint8_t length = 0;
    std::uint8_t type = 0;
    if (!reader.read(length) || !reader.read(type))
        return Error::Truncated;
    if (length > MaxDigits)
        return Error::BadValue;
    std::span<const std::uint8_t> octets;
    if (!reader.read((length + 1u) / 2, octets))
        return Error::Truncated;
    splitTypeOctet(type, out);
    if (out.type == NumberType::Alphanumeric) {
        // The length counts the semi-octets the packed septets use.
        const auto codes = unpackSeptets(octets, length * 4u / 7);
        if (!codes)
            return Error::LengthMismatch;
        out.value = gsmToUtf8(*codes);
        return Error::None;
    }
    readDigits(octets, length, out.value);
    return Error::None;
}

Error readServiceCentre(Reader& reader, Address& out)
{
    out = Address{};
    std::uint8_t length = 0;
    if (!reader.read(length))
        return Error::Truncated;
    if (length == 0)
        return Error::None;
    if (length > MaxAddressOctets + 1)
        return Error::BadValue;
    std::uint8_t type = 0;
    std::span<const std::uint8_t> octets;
    if (!reader.read(type) || !reader.read(length - 1u, octets))
        return Error::Truncated;
    splitTypeOctet(type, out);
    // A service centre is a BCD number whatever its type says (TS 24.011),
    // and type 5 is reserved there: its digits are read as a number of
    // unknown type rather than losing the message over it.
    if (out.type == NumberType::Alphanumeric)
        out.type = NumberType::Unknown;
    readDigits(octets, octets.size() * 2, out.value);
    // Without digits there is no centre, whatever the type octet said.
    if (out.value.empty())
        out = Address{};
    return Error::None;
}

Error writeAddress(std::vector<std::uint8_t>& out, const Address& address)
{
    if (address.type == NumberType::Alphanumeric) {
        const auto codes = utf8ToGsm(address.value);
        if (!codes)
            return Error::BadValue;
        const std::vector<std::uint8_t> packed = packSeptets(*codes);
        if (packed.size() > MaxAddressOctets)
            return Error::TooLong;
        out.push_back(static_cast<std::uint8_t>((codes->size() * 7 + 3) / 4));
        out.push_back(typeOctet(address));
        out.insert(out.end(), packed.begin(), packed.end());
        return Error::None;
    }
    if (address.value.size() > MaxDigits)
        return Error::TooLong;
    out.push_back(static_cast<std::uint8_t>(address.value.size()));
    out.push_back(typeOctet(address));
    return writeDigits(out, address.value);
}

Error writeServiceCentre(std::vector<std::uint8_t>& out, const Address& address)
{
    if (address.empty()) {
        out.push_back(0);
        return Error::None;
    }
    if (address.type == NumberType::Alphanumeric)
        return Error::BadValue;
    if (address.value.size() > MaxDigits)
        return Error::TooLong;
    out.push_back(static_cast<std::uint8_t>(1 + (address.value.size() + 1) / 2));
    out.push_back(typeOctet(address));
    return writeDigits(out, address.value);
}

}  // namespace pdu
