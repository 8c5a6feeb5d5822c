// The network side of short messages: an incoming SMS-DELIVER or
// SMS-STATUS-REPORT reaches the card and is stored or routed to the client
// as +CNMI asks (TS 27.005 3.4.1, TS 23.038 for the message classes).

#include "device/pdu/Hex.h"
#include "device/virtualcard/Modem.h"

namespace virtualcard {

namespace {

// Files a received PDU as unread in the first free slot: its index, or 0
// (with the reason) when the storage is full. Nothing is overwritten.
int storeUnread(MessageStore* store, const std::vector<std::uint8_t>& pdu, std::size_t tpduLength,
                std::string* error)
{
    const int index = store ? store->firstFree() : 0;
    if (index == 0) {
        if (error)
            *error = "memory full";
        return 0;
    }
    StoredMessage msg;
    msg.stat = RecUnread;
    msg.pdu = pdu;
    msg.tpduLength = tpduLength;
    store->slots[index] = std::move(msg);
    return index;
}

bool reachable(const Modem& m, std::string* error)
{
    const Registration r = m.registration();
    if (r.stat != 1 && r.stat != 5) {
        // The network keeps a message for a card it cannot reach.
        if (error)
            *error = "card not registered";
        return false;
    }
    return true;
}

std::vector<std::string> directLines(const char* prefix, const std::vector<std::uint8_t>& pdu,
                                     std::size_t tpduLength)
{
    return {std::string(prefix) + std::to_string(tpduLength), pdu::toHex(pdu)};
}

}  // namespace

std::string Modem::deliver(const std::vector<std::uint8_t>& pdu, std::size_t tpduLength,
                           std::optional<int> messageClass, std::string* error)
{
    if (!reachable(*this, error))
        return {};
    const int mt = settings_.cnmiMt;
    // Routed straight to the client, never stored: class 0 (flash) whenever
    // indications are on, class 1 and unclassed under mt 2, class 3 under 2
    // and 3. Class 0 with indications off is kept rather than lost, since a
    // data card has no display of its own. Some cards file class 0 like any
    // other message (filesFlashMessages).
    const bool flashDirect = messageClass == 0 && mt != 0 && !state_.quirks.filesFlashMessages;
    const bool direct = flashDirect
        || (mt == 2 && (!messageClass || *messageClass == 1 || *messageClass == 3))
        || (mt == 3 && messageClass == 3);
    if (direct) {
        urc(directLines("+CMT: ,", pdu, tpduLength), UrcKind::Message);
        if (settings_.csms == 1)
            session_.ackPending = true;
        return "+CMT";
    }
    // Class 2 belongs on the SIM; everything else goes to <mem3>.
    const std::string storeName = messageClass == 2 ? "SM" : settings_.messageStores[2];
    MessageStore* store = state_.messageStore(storeName);
    const int index = storeUnread(store, pdu, tpduLength, error);
    if (index == 0)
        return {};
    if (mt != 0)
        urc({"+CMTI: \"" + store->name + "\"," + std::to_string(index)}, UrcKind::Message);
    return "stored " + store->name + " " + std::to_string(index);
}

std::string Modem::deliverReport(const std::vector<std::uint8_t>& pdu, std::size_t tpduLength,
                                 std::string* error)
{
    if (!reachable(*this, error))
        return {};
    switch (settings_.cnmiDs) {
    case 1:
        urc(directLines("+CDS: ", pdu, tpduLength), UrcKind::Message);
        if (settings_.csms == 1)
            session_.ackPending = true;
        return "+CDS";
    case 2: {
        MessageStore* store = state_.messageStore(settings_.messageStores[2]);
        const int index = storeUnread(store, pdu, tpduLength, error);
        if (index == 0)
            return {};
        urc({"+CDSI: \"" + store->name + "\"," + std::to_string(index)}, UrcKind::Message);
        return "stored " + store->name + " " + std::to_string(index);
    }
    default:
        // Reports are not routed to the client (TS 27.005 <ds> 0).
        return "not routed";
    }
}

}  // namespace virtualcard
