/*
 * Small lookups over the card state. It maps text names of access technologies and service states
 * to their values, derives the home network from the IMSI, and finds operators, message stores,
 * phonebooks, free slots and per-number dial plans. Lookups by name or number scan in order and
 * return the first match, or nullptr, nullopt or 0 when none is found.
 */
#include "device/virtualcard/CardState.h"

namespace virtualcard {

bool isUtran(int act)
{
    return act == ActUtran || act == ActHsdpa || act == ActHsupa || act == ActHspa;
}

std::optional<int> actFromName(const std::string& name)
{
    static const std::pair<const char*, int> names[] = {
        {"gsm", ActGsm}, {"gsm-compact", ActGsmCompact}, {"umts", ActUtran}, {"utran", ActUtran},
        {"edge", ActEdge}, {"hsdpa", ActHsdpa}, {"hsupa", ActHsupa}, {"hspa", ActHspa},
    };
    for (const auto& [text, act] : names) {
        if (name == text)
            return act;
    }
    // A single digit from 0 to 6 is taken as the technology number itself: "2" gives 2.
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '6')
        return name[0] - '0';
    return std::nullopt;
}

std::optional<Service> serviceFromName(const std::string& name)
{
    if (name == "normal" || name == "home" || name == "registered")
        return Service::Normal;
    if (name == "searching")
        return Service::Searching;
    if (name == "none")
        return Service::None;
    if (name == "denied" || name == "limited")
        return Service::Denied;
    if (name == "unknown")
        return Service::Unknown;
    return std::nullopt;
}

std::string Sim::homeNetwork() const
{
    // With mncLength 2 the network is the first five IMSI digits; a shorter IMSI gives an empty
    // string.
    const std::size_t digits = 3 + static_cast<std::size_t>(mncLength);
    return imsi.size() >= digits ? imsi.substr(0, digits) : std::string();
}

const Operator* Network::find(const std::string& numeric) const
{
    for (const Operator& op : operators) {
        if (op.numeric == numeric)
            return &op;
    }
    return nullptr;
}

int MessageStore::firstFree() const
{
    // Indexes are 1-based; 0 means every index up to capacity is taken, or capacity is below 1.
    for (int index = 1; index <= capacity; ++index) {
        if (!slots.contains(index))
            return index;
    }
    return 0;
}

int Phonebook::firstFree() const
{
    for (int index = 1; index <= capacity; ++index) {
        if (!entries.contains(index))
            return index;
    }
    return 0;
}

const DialPlan& VoiceSettings::planFor(const std::string& number) const
{
    const auto it = numberPlans.find(number);
    // A number without its own plan uses the general dialPlan.
    return it == numberPlans.end() ? dialPlan : it->second;
}

MessageStore* CardState::messageStore(const std::string& name)
{
    for (MessageStore& store : messageStores) {
        if (store.name == name)
            return &store;
    }
    return nullptr;
}

Phonebook* CardState::phonebook(const std::string& name)
{
    for (Phonebook& book : phonebooks) {
        if (book.name == name)
            return &book;
    }
    return nullptr;
}

}  // namespace virtualcard
