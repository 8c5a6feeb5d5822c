// Sending and writing short messages in PDU mode (TS 27.005): the text
// typed after the "> " prompt of +CMGS and +CMGW, and +CMSS sending one
// from storage.

#include "device/pdu/Hex.h"
#include "device/pdu/Pdu.h"
#include "device/virtualcard/ServiceUtil.h"

namespace virtualcard {

namespace {

// The longest TPDU a +CMGS/+CMGW length may announce.
constexpr long MaxTpduLength = 176;

// Implements PDU-mode +CMGS, +CMGW and +CMSS. The set handlers check the announced length and the
// SIM, then register a prompt callback that runs when the text after "> " arrives. Each callback
// parses that hex with readTypedPdu. +CMGS passes the decoded message to submit, which stamps a
// message reference, records an outbox entry and prints the reference. +CMGW stores the raw octets
// in the first free slot of storage 1. +CMSS decodes a stored submit, may replace its destination,
// and sends it through the same submit path. The callback for +CMGW looks up its free slot again
// rather than reusing the one checked before the prompt.
struct TypedPdu {
    std::vector<std::uint8_t> bytes;
    pdu::Sms sms;
    // Counts only the octets after the service-centre address, as announced before the prompt;
    // bytes still holds the address prefix.
    std::size_t tpduLength = 0;
};

// What a client typed after "> ": hex of the service-centre address and the
// TPDU, whose octets must match the length announced before the prompt.
std::optional<TypedPdu> readTypedPdu(std::string_view text, long length)
{
    // A bad hex string or an empty one is refused, since the first octet is needed as the
    // service-centre length.
    auto bytes = pdu::fromHex(text);
    if (!bytes || bytes->empty())
        return std::nullopt;
    // For example, a first octet of 7 in a 20-octet buffer leaves 20 - 1 - 7 = 12 TPDU octets, so
    // the announced length must be 12.
    const std::size_t scLength = (*bytes)[0];
    // The size check comes first so that the unsigned subtraction cannot wrap below zero.
    if (bytes->size() < 1 + scLength || bytes->size() - 1 - scLength != static_cast<std::size_t>(length))
        return std::nullopt;
    // The message type is not checked here: +CMGS demands a submit, while +CMGW stores whatever
    // decodes.
    pdu::Decoded decoded = pdu::decode(*bytes);
    if (!decoded.ok())
        return std::nullopt;
    TypedPdu out;
    out.bytes = std::move(*bytes);
    out.sms = std::move(decoded.sms);
    out.tpduLength = static_cast<std::size_t>(length);
    return out;
}

// Hands a submit to the network: it gets the card's next message reference
// (TS 23.040 lets the mobile set TP-MR) and lands in the outbox.
Final submit(Context& ctx, pdu::Sms sms, const std::string& typedHex, const char* prefix)
{
    Modem& m = ctx.modem;
    const Registration r = m.registration();
    // In the +CREG sense of TS 27.007, only registered home (1) or registered roaming (5) may
    // send.
    if (r.stat != 1 && r.stat != 5)
        return Final::cmsError(cms::NoNetworkService);
    // A typed PDU with an empty service-centre address falls back to the card's one; if both are
    // empty the send fails.
    if (sms.serviceCentre.empty()) {
        if (m.card().serviceCentre.empty())
            return Final::cmsError(cms::SmscUnknown);
        sms.serviceCentre = pdu::Address::fromText(m.card().serviceCentre);
    }
    const int reference = m.card().nextMessageReference;
    // The reference wraps after 255 back to 0.
    m.card().nextMessageReference = (reference + 1) % 256;
    OutboxEntry entry;
    entry.reference = reference;
    entry.to = sms.address.text();
    entry.text = sms.text();
    entry.serviceCentre = sms.serviceCentre.text();
    if (sms.coding.messageClass)
        entry.messageClass = *sms.coding.messageClass;
    entry.reportRequested = sms.statusReport;
    if (sms.userData.concatenation) {
        entry.partTotal = sms.userData.concatenation->total;
        entry.partSequence = sms.userData.concatenation->sequence;
        entry.partReference = sms.userData.concatenation->reference;
    }
    // This is the hex as it was typed, or for +CMSS the hex of the stored octets, even when the
    // destination was overridden.
    entry.pdu = typedHex;
    m.recordSent(std::move(entry));
    // For example, reference 42 prints "+CMGS: 42" before OK.
    ctx.info(std::string(prefix) + std::to_string(reference));
    return Final::ok();
}

Final sendMessage(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->size() != 1)
        return Final::error();
    // The 0–999 range only rejects malformed input with plain ERROR. A well-formed length such as
    // 200 passes, then gets +CMS ERROR below, after the SIM check.
    const auto length = intArg(*args, 0, 0, 999);
    if (!length)
        return Final::error();
    if (const auto error = ctx.modem.needSimCms())
        return *error;
    if (*length < 1 || *length > MaxTpduLength)
        return Final::cmsError(cms::InvalidPduParameter);
    // The length is captured by value because the callback runs later, when the typed text
    // arrives; a cancelled prompt answers plain ERROR.
    ctx.prompt([length = *length](Context& c, std::string_view text, bool cancelled) {
        if (cancelled)
            return Final::error();
        auto typed = readTypedPdu(text, length);
        if (!typed || typed->sms.type != pdu::MessageType::Submit)
            return Final::cmsError(cms::InvalidPduParameter);
        return submit(c, std::move(typed->sms), std::string(text), "+CMGS: ");
    });
    return Final::prompt();
}

Final writeMessage(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->empty() || args->size() > 2)
        return Final::error();
    const auto length = intArg(*args, 0, 0, 999);
    // The optional <stat> must be 0–3 and defaults to StoUnsent.
    const auto stat = hasArg(*args, 1) ? intArg(*args, 1, 0, 3) : std::optional<long>(StoUnsent);
    if (!length || !stat)
        return Final::error();
    Modem& m = ctx.modem;
    if (const auto error = m.needSimCms())
        return *error;
    if (*length < 1 || *length > MaxTpduLength)
        return Final::cmsError(cms::InvalidPduParameter);
    MessageStore* store = messageStorage(m, 1);
    // A firstFree of 0 stands for no free slot.
    if (!store || store->firstFree() == 0)
        return Final::cmsError(cms::MemoryFull);
    ctx.prompt([length = *length, stat = *stat](Context& c, std::string_view text, bool cancelled) {
        if (cancelled)
            return Final::error();
        const auto typed = readTypedPdu(text, length);
        if (!typed)
            return Final::cmsError(cms::InvalidPduParameter);
        // Storage is looked up again here, when the text arrives.
        MessageStore* target = messageStorage(c.modem, 1);
        const int index = target ? target->firstFree() : 0;
        if (index == 0)
            return Final::cmsError(cms::MemoryFull);
        StoredMessage msg;
        msg.stat = static_cast<int>(stat);
        // The service-centre prefix is stored with the TPDU, and tpduLength records where the TPDU
        // starts.
        msg.pdu = typed->bytes;
        msg.tpduLength = typed->tpduLength;
        target->slots[index] = std::move(msg);
        c.info("+CMGW: " + std::to_string(index));
        return Final::ok();
    });
    return Final::prompt();
}

Final sendStored(Context& ctx)
{
    const auto& args = ctx.args();
    // Up to three parameters are accepted, but only the index and the optional destination are
    // read.
    if (!args || args->empty() || args->size() > 3)
        return Final::error();
    const auto index = intArg(*args, 0, 0, 9999);
    if (!index)
        return Final::error();
    Modem& m = ctx.modem;
    if (const auto error = m.needSimCms())
        return *error;
    MessageStore* store = messageStorage(m, 1);
    // Checking contains first means the slots[] lookup below only reaches an existing entry.
    if (!store || !store->slots.contains(static_cast<int>(*index)))
        return Final::cmsError(cms::InvalidMemoryIndex);
    StoredMessage& msg = store->slots[static_cast<int>(*index)];
    pdu::Decoded decoded = pdu::decode(msg.pdu);
    // Only a stored message that decodes as a submit may be sent.
    if (!decoded.ok() || decoded.sms.type != pdu::MessageType::Submit)
        return Final::cmsError(cms::NotAllowed);
    if (hasArg(*args, 1)) {
        if (!isAddressText((*args)[1].text))
            return Final::cmsError(cms::InvalidPduParameter);
        // The new destination changes only this decoded copy; the stored octets keep the old
        // address.
        decoded.sms.address = pdu::Address::fromText((*args)[1].text);
    }
    const Final result = submit(ctx, decoded.sms, pdu::toHex(msg.pdu), "+CMSS: ");
    // Only an unsent message becomes sent. A message already sent or received keeps its status,
    // and a failed send changes nothing.
    if (!result.failed() && msg.stat == StoUnsent)
        msg.stat = StoSent;
    return result;
}

}  // namespace

// Each of the three commands has only its set form.
void registerSending(Dispatcher& d)
{
    d.on("+CMGW", Form::Set, writeMessage);
    d.on("+CMGS", Form::Set, sendMessage);
    d.on("+CMSS", Form::Set, sendStored);
}

}  // namespace virtualcard
