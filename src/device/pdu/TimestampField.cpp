#include "device/pdu/TimestampField.h"

#include <algorithm>

namespace pdu {

namespace {

// A semi-octet above 9 reads as 0: TS 23.040 tells a receiver to take a
// non-decimal digit in a time stamp as 0 and keep the field.
int digitOf(unsigned nibble)
{
    return nibble > 9 ? 0 : static_cast<int>(nibble);
}

// Swapped semi-octets: the low nibble holds the tens.
int decimalOf(std::uint8_t octet)
{
    return digitOf(octet & 0x0Fu) * 10 + digitOf(octet >> 4);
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

bool leapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysIn(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// A field still out of range once its digits are decimal (month 13, day
// 0, hour 25, 31 April) is clamped to the nearest value it can hold, field
// by field. Carrying over instead (hour 25 as 01:00 the next day) would
// invent a date the centre never wrote and can move the stamp into another
// month or year; clamping keeps every sound field as it came.
void clampFields(Timestamp& t)
{
    t.month = std::clamp(t.month, 1, 12);
    t.day = std::clamp(t.day, 1, daysIn(t.year, t.month));
    t.hour = std::clamp(t.hour, 0, 23);
    t.minute = std::clamp(t.minute, 0, 59);
    t.second = std::clamp(t.second, 0, 59);
}

}  // namespace

Error readTimestamp(Reader& reader, Timestamp& out)
{
    std::span<const std::uint8_t> octets;
    if (!reader.read(7, octets))
        return Error::Truncated;
    // Whatever the digits say, the message is kept: a stamp is repaired,
    // never a reason to lose a message or a delivery report.
    Timestamp t;
    const int year = decimalOf(octets[0]);
    t.year = year >= 90 ? 1900 + year : 2000 + year;
    t.month = decimalOf(octets[1]);
    t.day = decimalOf(octets[2]);
    t.hour = decimalOf(octets[3]);
    t.minute = decimalOf(octets[4]);
    t.second = decimalOf(octets[5]);
    // Bit 3 of the zone octet is the sign, so its tens are at most 7 and
    // the zone is always within -79..79.
    const std::uint8_t zone = octets[6];
    const int quarters = decimalOf(zone & 0xF7);
    t.zoneQuarters = (zone & 0x08) ? -quarters : quarters;
    clampFields(t);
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
