#include "device/pdu/TimestampField.h"

namespace pdu {

namespace {

// Swapped semi-octets: the low nibble holds the tens.
int decimalOf(std::uint8_t octet)
{
    const int tens = octet & 0x0F;
    const int units = octet >> 4;
    if (tens > 9 || units > 9)
        return -1;
    return tens * 10 + units;
}

std::uint8_t octetOf(int value)
{
    return static_cast<std::uint8_t>((value % 10) << 4 | (value / 10));
}

bool inRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

bool valid(const Timestamp& t)
{
    return inRange(t.year, 1990, 2089) && inRange(t.month, 1, 12) && inRange(t.day, 1, 31) &&
           inRange(t.hour, 0, 23) && inRange(t.minute, 0, 59) && inRange(t.second, 0, 59) &&
           inRange(t.zoneQuarters, -79, 79);
}

}  // namespace

Error readTimestamp(Reader& reader, Timestamp& out)
{
    std::span<const std::uint8_t> octets;
    if (!reader.read(7, octets))
        return Error::Truncated;
    int fields[6];
    for (int i = 0; i < 6; ++i) {
        fields[i] = decimalOf(octets[i]);
        if (fields[i] < 0)
            return Error::BadValue;
    }
    const std::uint8_t zone = octets[6];
    const int quarters = decimalOf(zone & 0xF7);
    if (quarters < 0)
        return Error::BadValue;
    Timestamp t;
    t.year = fields[0] >= 90 ? 1900 + fields[0] : 2000 + fields[0];
    t.month = fields[1];
    t.day = fields[2];
    t.hour = fields[3];
    t.minute = fields[4];
    t.second = fields[5];
    t.zoneQuarters = (zone & 0x08) ? -quarters : quarters;
    if (!valid(t))
        return Error::BadValue;
    out = t;
    return Error::None;
}

Error writeTimestamp(std::vector<std::uint8_t>& out, const Timestamp& t)
{
    if (!valid(t))
        return Error::BadValue;
    out.push_back(octetOf(t.year % 100));
    out.push_back(octetOf(t.month));
    out.push_back(octetOf(t.day));
    out.push_back(octetOf(t.hour));
    out.push_back(octetOf(t.minute));
    out.push_back(octetOf(t.second));
    const int quarters = t.zoneQuarters < 0 ? -t.zoneQuarters : t.zoneQuarters;
    std::uint8_t zone = octetOf(quarters);
    if (t.zoneQuarters < 0)
        zone |= 0x08;
    out.push_back(zone);
    return Error::None;
}

}  // namespace pdu
