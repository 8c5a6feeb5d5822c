#pragma once

// Bounds-checked walk over a PDU; every read says whether the bytes were
// there, so field decoders cannot step past the end. Internal to the codec.

#include <cstddef>
#include <cstdint>
#include <span>

namespace pdu {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    bool read(std::uint8_t& out)
    {
        if (pos_ >= data_.size())
            return false;
        out = data_[pos_++];
        return true;
    }

    // Empty span and no move when fewer than count bytes are left; check
    // with remaining() first when count may be 0.
    bool read(std::size_t count, std::span<const std::uint8_t>& out)
    {
        if (count > data_.size() - pos_)
            return false;
        out = data_.subspan(pos_, count);
        pos_ += count;
        return true;
    }

    std::size_t offset() const { return pos_; }
    std::size_t remaining() const { return data_.size() - pos_; }
    bool atEnd() const { return pos_ == data_.size(); }

    // Whether all that is left is 0xFF, the filler of a SIM record that
    // some cards hand out after the PDU itself (TS 31.102 EF_SMS).
    bool onlyFillerLeft() const
    {
        for (std::size_t i = pos_; i < data_.size(); ++i) {
            if (data_[i] != 0xFF)
                return false;
        }
        return true;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

}  // namespace pdu
