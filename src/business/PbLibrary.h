#pragma once

#include "device/MecApi.h"

#include <cstdint>
#include <functional>

// The library's phonebook operations as the contact store calls them. The
// program uses mecPbLibrary(); a test of the store's own rules may hand in
// operations of its own.
struct PbLibrary {
    std::function<MecCode(std::uint8_t storage, std::uint32_t* count)> getContactCount;
    std::function<MecCode(std::uint8_t storage)> loadContacts;
    std::function<MecCode(MEC_CONTACT_RECORD*)> getFirstContact;
    std::function<MecCode(MEC_CONTACT_RECORD*)> getNextContact;
    std::function<MecCode(MEC_CONTACT_RECORD*)> newContact;
    std::function<MecCode(std::uint32_t index, MEC_CONTACT_RECORD*)> setContact;
    std::function<MecCode(std::uint32_t index, std::uint8_t storage)> deleteContact;
    std::function<MecCode(std::uint8_t storage)> loadGroup;
    std::function<MecCode(MEC_GROUP_RECORD*)> getFirstGroup;
    std::function<MecCode(MEC_GROUP_RECORD*)> getNextGroup;
    std::function<MecCode(MEC_GROUP_RECORD*)> saveGroup;
    std::function<MecCode(MEC_GROUP_RECORD*)> setGroup;
    std::function<MecCode(std::uint32_t groupId, std::uint8_t storage)> deleteGroup;
};

// The device-control library's MEC_ operations.
PbLibrary mecPbLibrary();
