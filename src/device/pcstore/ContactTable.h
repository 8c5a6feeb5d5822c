#pragma once

// The contacts kept on the PC (storage 2), one MEC_CONTACT_RECORD per row of
// the contacts table, every field kept: the texts and numbers as text, the
// reserved blocks byte for byte. Every change is one transaction of the
// Database; outputs are written only on success.
//
// A text or number field that holds no NUL is cut to its width less one,
// so that it reads back as a terminated text; nothing past a field is read.

#include "device/MecApi.h"
#include "device/pcstore/Database.h"

#include <cstdint>
#include <vector>

namespace pcstore {

class ContactTable {
public:
    static constexpr int MaxIndex = 65535;

    explicit ContactTable(Database& database) : database_(database) {}

    // Every contact, by index, each with storage 2. A row the program
    // cannot have written (edited by hand) is left out and logged.
    MecCode list(std::vector<MEC_CONTACT_RECORD>& records) const;
    // mec::NoRecord when there is no contact at index.
    MecCode get(std::uint32_t index, MEC_CONTACT_RECORD& record) const;
    MecCode count(int& contacts) const;
    // Files the contact at one more than the highest index in use, or at
    // the lowest free index once 65535 is taken; mec::StorageFull when all
    // 65535 are. The record then holds its index and storage 2; its index
    // and storage are not read.
    MecCode add(MEC_CONTACT_RECORD& record);
    // Replaces the contact at index with record (whose own index and
    // storage are not read); mec::NoRecord when there is none.
    MecCode update(std::uint32_t index, const MEC_CONTACT_RECORD& record);
    MecCode remove(std::uint32_t index);

private:
    Database& database_;
};

} // namespace pcstore
