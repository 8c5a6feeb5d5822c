/*
 * Keeps the phonebook's contacts in memory, one set per storage: a list in load order, a cursor
 * for the first/next walk, and an index from each number's last nine characters to the nodes
 * holding it. The PC's list, count and groups are read in the constructor; the card's and SIM's
 * counts are asked on the card thread and taken in when they answer. append and clearList keep
 * list and index in step, and clearList tells its watchers before a storage's list goes.
 */
#include "business/TBL_pb.h"

#include "business/BusinessLog.h"
#include "business/CardClient.h"
#include "device/MecCodes.h"

#include <QObject>

#include <algorithm>
#include <cstring>

Q_LOGGING_CATEGORY(pbLog, "datacard.pb")

std::string_view pbNumberKey(std::string_view number)
{
    // Numbers match on their last nine characters, so differing prefixes still match: "0123456789"
    // keys as "123456789"; a number of nine or fewer characters is its own key.
    return number.size() > 9 ? number.substr(number.size() - 9) : number;
}

namespace {

std::string_view numberOf(const MEC_CONTACT_RECORD::NumberSlot& slot)
{
    // The slot need not be NUL-terminated; strnlen bounds it by the slot's size.
    return std::string_view(slot.number, strnlen(slot.number, sizeof slot.number));
}

} // namespace

TBL_pb::TBL_pb(TBLSet& settings, PbLibrary library)
    : settings_(settings), library_(std::move(library)), context_(std::make_unique<QObject>())
{
    // Each cursor starts at its list's end, so NextContact before any FirstContact gives null.
    for (Contacts& c : contacts_)
        c.cursor = c.list.end();
    loadList(pbstorage::Pc);
    std::uint32_t count = 0;
    if (library_.getContactCount(pbstorage::Pc, &count) == 0)
        contacts_[pbstorage::Pc].count = static_cast<int>(std::min<std::uint32_t>(count, 0x7FFFFFFF));
    // The card's storages are counted on the card thread (the program's
    // start does not wait for the card) and taken in when they answer,
    // before any load asked later.
    for (std::uint8_t storage : {pbstorage::Card, pbstorage::Sim})
        cardClient().request(
            context_.get(),
            [counted = library_.getContactCount, storage] {
                std::uint32_t n = 0;
                // Only a copy of the count function goes to the card thread; an empty one reports
                // mec::Failed and the count stays unchanged.
                const MecCode code = counted ? counted(storage, &n) : MecCode{mec::Failed};
                return std::pair{code, n};
            },
            [this, storage](std::pair<MecCode, std::uint32_t> result) {
                // The completion is bound to context_, which this object owns; only a successful
                // count is taken in.
                if (result.first == 0)
                    contacts_[storage].count = static_cast<int>(std::min<std::uint32_t>(result.second, 0x7FFFFFFF));
            });
    loadGroups(pbstorage::Pc);
    simGroup_.groupId = pbgroup::SimGroupId;
    simGroup_.storage = pbstorage::Sim;
}

TBL_pb::~TBL_pb() = default;

int TBL_pb::ContactCount(std::uint8_t storage) const
{
    return isValidPbStorage(storage) ? contacts_[storage].count : 0;
}

const MEC_CONTACT_RECORD* TBL_pb::FirstContact(std::uint8_t storage)
{
    if (!isValidPbStorage(storage))
        return nullptr;
    contacts_[storage].cursor = contacts_[storage].list.begin();
    return NextContact(storage);
}

const MEC_CONTACT_RECORD* TBL_pb::NextContact(std::uint8_t storage)
{
    if (!isValidPbStorage(storage))
        return nullptr;
    Contacts& c = contacts_[storage];
    if (c.cursor == c.list.end())
        return nullptr;
    // Returns the record under the cursor, then steps the cursor past it.
    return &(c.cursor++)->record;
}

std::uint16_t TBL_pb::FindContactByNumber(std::string_view number, MEC_CONTACT_RECORD* record) const
{
    if (number.empty() || !record || !isValidPbStorage(record->storage))
        return pbresult::NotFound;
    const Contacts& c = contacts_[record->storage];
    const auto hit = c.byNumber.find(std::string(pbNumberKey(number)));
    if (hit == c.byNumber.end() || hit->second.empty())
        return pbresult::NotFound;
    // The first in list order, as a walk from the first contact finds it.
    const Node* first = *std::min_element(hit->second.begin(), hit->second.end(),
                                          [](const Node* a, const Node* b) { return a->order < b->order; });
    *record = first->record;
    return pbresult::Ok;
}

void TBL_pb::indexNumbers(Contacts& c, const Node& node)
{
    for (const auto& slot : node.record.numbers) {
        const std::string_view number = numberOf(slot);
        if (number.empty())
            continue;
        // operator[] creates the key's entry when it is missing.
        std::vector<const Node*>& nodes = c.byNumber[std::string(pbNumberKey(number))];
        // Two numbers of one contact with the same ending name it once.
        if (std::find(nodes.begin(), nodes.end(), &node) == nodes.end())
            nodes.push_back(&node);
    }
}

void TBL_pb::unindexNumbers(Contacts& c, const Node& node)
{
    for (const auto& slot : node.record.numbers) {
        const std::string_view number = numberOf(slot);
        if (number.empty())
            continue;
        const auto hit = c.byNumber.find(std::string(pbNumberKey(number)));
        if (hit == c.byNumber.end())
            continue;
        // Drops this node from the key's entry and the key itself once no node is left, so
        // byNumber keeps no empty entries.
        std::erase(hit->second, &node);
        if (hit->second.empty())
            c.byNumber.erase(hit);
    }
}

void TBL_pb::append(std::uint8_t storage, const MEC_CONTACT_RECORD& record)
{
    Contacts& c = contacts_[storage];
    // nextOrder numbers nodes in load order, which FindContactByNumber uses to pick the first; the
    // storage byte follows the list the node joins.
    Node& node = c.list.emplace_back(Node{record, c.nextOrder++});
    node.record.storage = storage;
    indexNumbers(c, node);
}

void TBL_pb::watchListClearing(QObject* receiver, ListClearing clearing)
{
    clearingWatches_.push_back({receiver, std::move(clearing)});
}

void TBL_pb::clearList(std::uint8_t storage)
{
    // Watchers whose receiver is null are dropped first, then the rest are told.
    std::erase_if(clearingWatches_, [](const ClearingWatch& w) { return !w.receiver; });
    // A watcher may add another from inside its call: walk a copy.
    const std::vector<ClearingWatch> watches = clearingWatches_;
    for (const ClearingWatch& w : watches)
        if (w.receiver)
            w.clearing(storage);
    Contacts& c = contacts_[storage];
    // The index holds pointers to the list's nodes, so it is emptied before the list; the cursor
    // goes to the new end and numbering restarts at 0.
    c.byNumber.clear();
    c.list.clear();
    c.cursor = c.list.end();
    c.nextOrder = 0;
}

TBL_pb::ContactList::iterator TBL_pb::findIndex(std::uint8_t storage, std::uint32_t index)
{
    ContactList& list = contacts_[storage].list;
    // A linear search by the record's index; end() when no node has it.
    return std::find_if(list.begin(), list.end(), [index](const Node& n) { return n.record.index == index; });
}
