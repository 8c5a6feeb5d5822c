#pragma once

// A phonebook kept in memory behind the library's operations, for the
// contact store's own rules: what it was asked, in order, and what it holds.

#include "business/PbLibrary.h"
#include "business/PbRecords.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

inline MEC_CONTACT_RECORD pbContact(const char* name, std::initializer_list<const char*> numbers,
                                    std::uint8_t storage = pbstorage::Pc, std::uint32_t groupId = 0)
{
    MEC_CONTACT_RECORD r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    int k = 0;
    for (const char* n : numbers)
        std::strncpy(r.numbers[k++].number, n, sizeof r.numbers[0].number - 1);
    r.storage = storage;
    r.groupId = groupId;
    return r;
}

struct FakePhonebook {
    std::array<std::vector<MEC_CONTACT_RECORD>, 3> contacts;
    std::vector<MEC_GROUP_RECORD> groups;
    std::vector<std::string> calls;  // "new 2", "delete 2 7", ...
    std::uint16_t failWith = 0;      // non-zero: every change fails with it
    std::uint32_t nextIndex = 1;
    std::array<std::size_t, 3> walk{};
    std::size_t groupWalk = 0;

    void add(MEC_CONTACT_RECORD r)
    {
        r.index = nextIndex++;
        contacts[r.storage].push_back(r);
    }

    PbLibrary library()
    {
        PbLibrary l;
        l.getContactCount = [this](std::uint8_t s, std::uint32_t* n) {
            *n = static_cast<std::uint32_t>(contacts[s].size());
            return MecCode{0};
        };
        l.loadContacts = [this](std::uint8_t s) {
            calls.push_back("load " + std::to_string(s));
            return MecCode{0};
        };
        l.getFirstContact = [this](MEC_CONTACT_RECORD* r) {
            walk[r->storage] = 0;
            return next(r);
        };
        l.getNextContact = [this](MEC_CONTACT_RECORD* r) { return next(r); };
        l.newContact = [this](MEC_CONTACT_RECORD* r) {
            calls.push_back("new " + std::to_string(r->storage));
            if (failWith)
                return failWith;
            add(*r);
            r->index = nextIndex - 1;
            return MecCode{0};
        };
        l.setContact = [this](std::uint32_t index, MEC_CONTACT_RECORD* r) {
            calls.push_back("set " + std::to_string(r->storage) + " " + std::to_string(index));
            return failWith;
        };
        l.deleteContact = [this](std::uint32_t index, std::uint8_t s) {
            calls.push_back("delete " + std::to_string(s) + " " + std::to_string(index));
            if (failWith)
                return failWith;
            std::erase_if(contacts[s], [index](const MEC_CONTACT_RECORD& c) { return c.index == index; });
            return MecCode{0};
        };
        l.loadGroup = [this](std::uint8_t s) {
            calls.push_back("load groups " + std::to_string(s));
            return MecCode{0};
        };
        l.getFirstGroup = [this](MEC_GROUP_RECORD* g) {
            groupWalk = 0;
            return nextGroup(g);
        };
        l.getNextGroup = [this](MEC_GROUP_RECORD* g) { return nextGroup(g); };
        l.saveGroup = [this](MEC_GROUP_RECORD* g) {
            calls.push_back("save group " + std::to_string(g->groupId));
            if (!failWith)
                groups.push_back(*g);
            return failWith;
        };
        l.setGroup = [this](MEC_GROUP_RECORD* g) {
            calls.push_back("set group " + std::to_string(g->groupId));
            return failWith;
        };
        l.deleteGroup = [this](std::uint32_t id, std::uint8_t s) {
            calls.push_back("delete group " + std::to_string(s) + " " + std::to_string(id));
            return failWith;
        };
        return l;
    }

private:
    MecCode next(MEC_CONTACT_RECORD* r)
    {
        const auto& list = contacts[r->storage];
        std::size_t& at = walk[r->storage];
        if (at >= list.size())
            return 13;
        *r = list[at++];
        return 0;
    }
    MecCode nextGroup(MEC_GROUP_RECORD* g)
    {
        for (; groupWalk < groups.size(); ++groupWalk) {
            if (groups[groupWalk].storage == g->storage) {
                *g = groups[groupWalk++];
                g->recordSize = 0;
                return 0;
            }
        }
        return 13;
    }
};
