#include "device/SimFileHeader.h"

namespace {

std::optional<SimFileHeader> simHeader(std::span<const std::uint8_t> b)
{
    // RFU, size, file id, type (04: an elementary file), ..., structure at
    // 13 (00 transparent, 01 linear fixed, 03 cyclic), record length at 14.
    if (b.size() < 15 || b[6] != 0x04)
        return std::nullopt;
    SimFileHeader h;
    h.size = (b[2] << 8) | b[3];
    switch (b[13]) {
    case 0x00:
        h.structure = SimFileHeader::Structure::Transparent;
        return h;
    case 0x01:
        h.structure = SimFileHeader::Structure::LinearFixed;
        break;
    case 0x03:
        h.structure = SimFileHeader::Structure::Cyclic;
        break;
    default:
        return h;
    }
    h.recordLength = b[14];
    h.records = h.recordLength > 0 ? h.size / h.recordLength : 0;
    return h;
}

std::optional<SimFileHeader> usimHeader(std::span<const std::uint8_t> b)
{
    // 62 <length> then tag-length-value objects: 82 the file descriptor
    // (structure in its low three bits; record length and count for a
    // record file), 80 the file size.
    if (b.size() < 2 || b[0] != 0x62)
        return std::nullopt;
    const std::size_t end = std::min<std::size_t>(b.size(), 2u + b[1]);
    SimFileHeader h;
    bool described = false;
    int sizeOfRecords = 0;
    for (std::size_t i = 2; i + 2 <= end;) {
        const std::uint8_t tag = b[i];
        const std::size_t length = b[i + 1];
        const std::size_t value = i + 2;
        if (value + length > end)
            return std::nullopt;
        if (tag == 0x82 && length >= 2) {
            described = true;
            switch (b[value] & 0x07) {
            case 0x01:
                h.structure = SimFileHeader::Structure::Transparent;
                break;
            case 0x02:
                h.structure = SimFileHeader::Structure::LinearFixed;
                break;
            case 0x06:
                h.structure = SimFileHeader::Structure::Cyclic;
                break;
            default:
                h.structure = SimFileHeader::Structure::Other;
                break;
            }
            if (length >= 5) {
                h.recordLength = (b[value + 2] << 8) | b[value + 3];
                h.records = b[value + 4];
                sizeOfRecords = h.recordLength * h.records;
            }
        } else if (tag == 0x80 && length >= 2) {
            h.size = (b[value] << 8) | b[value + 1];
        }
        i = value + length;
    }
    if (!described)
        return std::nullopt;
    if (h.size == 0)
        h.size = sizeOfRecords;
    return h;
}

} // namespace

std::optional<SimFileHeader> parseSimFileHeader(std::span<const std::uint8_t> bytes)
{
    if (!bytes.empty() && bytes[0] == 0x62)
        return usimHeader(bytes);
    return simHeader(bytes);
}
