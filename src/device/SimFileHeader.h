#pragma once

// What GET RESPONSE (+CRSM=192) says of a SIM file: its structure and size.
// A SIM answers with the header of TS 51.011 (9.2.1), a USIM with the FCP
// template of TS 102.221 (11.1.1.3). Pure.

#include <cstdint>
#include <optional>
#include <span>

struct SimFileHeader {
    enum class Structure { Transparent, LinearFixed, Cyclic, Other };
    Structure structure = Structure::Other;
    int size = 0;          // bytes of a transparent file; records × length otherwise
    int recordLength = 0;  // bytes of one record
    int records = 0;
    bool operator==(const SimFileHeader&) const = default;
};

// nullopt for bytes that are neither.
std::optional<SimFileHeader> parseSimFileHeader(std::span<const std::uint8_t> bytes);
