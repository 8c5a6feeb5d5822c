// Short messages in PDU mode (TS 27.005): storages (+CPMS), listing and
// reading (+CMGL, +CMGR), deleting (+CMGD), the service centre (+CSCA),
// indications (+CNMI, +CNMA) and the message service (+CSMS, +CMGF).
// Writing and sending are in ServiceSending.cpp.

#include "device/pdu/Hex.h"
#include "device/virtualcard/ServiceUtil.h"

namespace virtualcard {

namespace {

std::string storageList(const CardState& state)
{
    std::string list = "(";
    for (std::size_t i = 0; i < state.messageStores.size(); ++i) {
        if (i > 0)
            list += ",";
        list += quoted(state.messageStores[i].name);
    }
    return list + ")";
}

// Builds the header line of a listed or read message: the index only when it is positive, then the
// stat, an empty alpha field and the TPDU length. For example, index 3, stat 1 and length 24 give
// "+CMGL: 3,1,,24", while +CMGR passes 0 and gets "+CMGR: 1,,24".
std::string listLine(const char* prefix, int index, const StoredMessage& msg)
{
    std::string line = prefix;
    if (index > 0)
        line += std::to_string(index) + ",";
    return line + std::to_string(msg.stat) + ",," + std::to_string(msg.tpduLength);
}

// Handles both the bare +CMGL and +CMGL=<stat>; the bare form skips the Set branch, so it lists
// only unread messages. A stat that intArg rejects for 0..4 is a CMS error, while a malformed
// argument list is a plain ERROR.
Final listMessages(Context& ctx)
{
    long stat = RecUnread;  // the default of PDU mode
    if (ctx.command.form == Form::Set) {
        const auto& args = ctx.args();
        if (!args || args->size() > 1)
            return Final::error();
        if (!args->empty()) {
            const auto value = intArg(*args, 0, 0, 4);
            if (!value)
                return Final::cmsError(cms::InvalidPduParameter);
            stat = *value;
        }
    }
    Modem& m = ctx.modem;
    if (const auto error = m.needSimCms())
        return *error;
    MessageStore* store = messageStorage(m, 0);
    if (!store)
        return Final::cmsError(cms::MeFailure);
    // Each matching message gives two lines, the header and then the PDU as hex, and the header
    // shows the status the message had before this listing changed it.
    for (auto& [index, msg] : store->slots) {
        // StatAll lets every status through; any other stat lists only exact matches.
        if (stat != StatAll && msg.stat != stat)
            continue;
        ctx.info(listLine("+CMGL: ", index, msg));
        ctx.info(pdu::toHex(msg.pdu));
        // Listing counts as reading (TS 27.005 3.4.2).
        if (msg.stat == RecUnread)
            msg.stat = RecRead;
    }
    return Final::ok();
}

// Reads one message with +CMGR=<index>; unlike listing it has no status filter, and an absent slot
// gives InvalidMemoryIndex. As with +CMGL, an unread message becomes read after its header has
// been printed.
Final readMessage(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->size() != 1)
        return Final::error();
    const auto index = intArg(*args, 0, 0, 9999);
    if (!index)
        return Final::error();
    Modem& m = ctx.modem;
    if (const auto error = m.needSimCms())
        return *error;
    MessageStore* store = messageStorage(m, 0);
    if (!store)
        return Final::cmsError(cms::MeFailure);
    const auto it = store->slots.find(static_cast<int>(*index));
    if (it == store->slots.end())
        return Final::cmsError(cms::InvalidMemoryIndex);
    // Index 0 makes listLine leave the index out, since +CMGR already names it.
    ctx.info(listLine("+CMGR: ", 0, it->second));
    ctx.info(pdu::toHex(it->second.pdu));
    if (it->second.stat == RecUnread)
        it->second.stat = RecRead;
    return Final::ok();
}

// Deletes with +CMGD=<index>[,<flag>]; an empty index or flag counts as 0, so +CMGD=,4 clears the
// whole store without naming an index.
Final deleteMessages(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->empty() || args->size() > 2)
        return Final::error();
    const auto index = hasArg(*args, 0) ? intArg(*args, 0, 0, 9999) : std::optional<long>(0);
    const auto flag = hasArg(*args, 1) ? intArg(*args, 1, 0, 4) : std::optional<long>(0);
    if (!index || !flag)
        return Final::error();
    Modem& m = ctx.modem;
    if (const auto error = m.needSimCms())
        return *error;
    MessageStore* store = messageStorage(m, 0);
    if (!store)
        return Final::cmsError(cms::MeFailure);
    if (*flag == 0) {
        // Flag 0 deletes a single slot: the index must lie in 1..capacity, and erasing an empty
        // slot within that range still answers OK.
        if (*index < 1 || *index > store->capacity)
            return Final::cmsError(cms::InvalidMemoryIndex);
        store->slots.erase(static_cast<int>(*index));
        return Final::ok();
    }
    // Flags 1..4 ignore the index and clear by status: read; read and sent;
    // read, sent and unsent; everything.
    for (auto it = store->slots.begin(); it != store->slots.end();) {
        const int s = it->second.stat;
        // The flags are cumulative; flag 2, for example, drops RecRead and StoSent slots but keeps
        // StoUnsent and RecUnread ones.
        const bool drop = s == RecRead || (*flag >= 2 && s == StoSent) || (*flag >= 3 && s == StoUnsent)
            || *flag == 4;
        // erase returns the following iterator, so the loop stays valid while it removes slots.
        it = drop ? store->slots.erase(it) : std::next(it);
    }
    return Final::ok();
}

// Sets up to three preferred storages with +CPMS. Names are uppercased, each one given must name a
// store the card has, and an omitted one keeps its setting. Nothing is saved until every given
// name passes, so one unknown name leaves all three unchanged. The answer gives used and capacity
// for each position, e.g. "+CPMS: 2,10,2,10,0,20".
Final preferredStorage(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->empty() || args->size() > 3)
        return Final::error();
    Modem& m = ctx.modem;
    if (const auto error = m.needSimCms())
        return *error;
    std::array<std::string, 3> chosen = m.settings().messageStores;
    for (std::size_t i = 0; i < args->size(); ++i) {
        if (!(*args)[i].present)
            continue;
        const std::string name = upperText((*args)[i].text);
        if (!m.card().messageStore(name))
            return Final::cmsError(cms::NotSupported);
        chosen[i] = name;
    }
    m.settings().messageStores = chosen;
    std::string line = "+CPMS: ";
    for (std::size_t i = 0; i < 3; ++i) {
        const MessageStore* store = m.card().messageStore(chosen[i]);
        if (i > 0)
            line += ",";
        line += std::to_string(store->used()) + "," + std::to_string(store->capacity);
    }
    ctx.info(line);
    return Final::ok();
}

// Starts from the five stored +CNMI values (mode, mt, bm, ds, bfr) and overwrites only those
// present; limits holds the bounds passed to intArg for each position. Any rejected value returns
// before the settings are written, so a failed command changes none of them, and cnmiModeChanged
// runs only after a successful write.
Final indications(Context& ctx)
{
    const auto& args = ctx.args();
    if (!args || args->size() > 5)
        return Final::error();
    Settings& s = ctx.modem.settings();
    const long limits[5][2] = {{0, 2}, {0, 3}, {0, 2}, {0, 2}, {0, 1}};
    int values[5] = {s.cnmiMode, s.cnmiMt, s.cnmiBm, s.cnmiDs, s.cnmiBfr};
    for (std::size_t i = 0; i < args->size(); ++i) {
        if (!(*args)[i].present)
            continue;
        const auto v = intArg(*args, i, limits[i][0], limits[i][1]);
        // Cell broadcast indications (<bm> 1 and 3) are not offered.
        if (!v || (i == 2 && *v == 1))
            return Final::cmsError(cms::NotSupported);
        values[i] = static_cast<int>(*v);
    }
    s.cnmiMode = values[0];
    s.cnmiMt = values[1];
    s.cnmiBm = values[2];
    s.cnmiDs = values[3];
    s.cnmiBfr = values[4];
    ctx.modem.cnmiModeChanged();
    return Final::ok();
}

}  // namespace

void registerMessages(Dispatcher& d)
{
    // +CSMS=<service> accepts only 0 or 1 and reports a missing or bad value as NotSupported. The
    // Set answer is always 1,1,1, which the Read form repeats after the stored service.
    d.on("+CSMS", Form::Set, [](Context& ctx) {
        const auto& args = ctx.args();
        const auto service = args && args->size() == 1 ? intArg(*args, 0, 0, 1) : std::nullopt;
        if (!service)
            return Final::cmsError(cms::NotSupported);
        ctx.modem.settings().csms = static_cast<int>(*service);
        ctx.info("+CSMS: 1,1,1");
        return Final::ok();
    });
    d.on("+CSMS", Form::Read, [](Context& ctx) {
        ctx.info("+CSMS: " + std::to_string(ctx.modem.settings().csms) + ",1,1,1");
        return Final::ok();
    });
    d.on("+CSMS", Form::Test, [](Context& ctx) {
        ctx.info("+CSMS: (0,1)");
        return Final::ok();
    });

    // PDU mode only: a data card's client encodes its own messages.
    d.on("+CMGF", Form::Set, [](Context& ctx) {
        const auto& args = ctx.args();
        if (!args || args->size() > 1)
            return Final::error();
        // An empty +CMGF= means 0; mode 1 parses but is refused with NotSupported, so the mode
        // never leaves 0.
        const auto mode = args->empty() ? std::optional<long>(0) : intArg(*args, 0, 0, 1);
        if (!mode)
            return Final::error();
        return *mode == 0 ? Final::ok() : Final::cmsError(cms::NotSupported);
    });
    d.on("+CMGF", Form::Read, [](Context& ctx) {
        ctx.info("+CMGF: 0");
        return Final::ok();
    });
    d.on("+CMGF", Form::Test, [](Context& ctx) {
        ctx.info("+CMGF: (0)");
        return Final::ok();
    });

    d.on("+CPMS", Form::Set, preferredStorage);
    d.on("+CPMS", Form::Read, [](Context& ctx) {
        Modem& m = ctx.modem;
        // A card with refusesStorageQuery answers ERROR even before the SIM check; otherwise each
        // of the three names in the settings is shown with its used and capacity counts.
        if (m.card().quirks.refusesStorageQuery)
            return Final::error();
        if (const auto error = m.needSimCms())
            return *error;
        std::string line = "+CPMS: ";
        for (std::size_t i = 0; i < 3; ++i) {
            const MessageStore* store = m.card().messageStore(m.settings().messageStores[i]);
            if (i > 0)
                line += ",";
            line += quoted(store->name) + "," + std::to_string(store->used()) + "," + std::to_string(store->capacity);
        }
        ctx.info(line);
        return Final::ok();
    });
    d.on("+CPMS", Form::Test, [](Context& ctx) {
        // The same list of store names serves all three positions.
        const std::string list = storageList(ctx.modem.card());
        ctx.info("+CPMS: " + list + "," + list + "," + list);
        return Final::ok();
    });

    // The bare +CMGL reaches listMessages too, which then keeps its unread default.
    d.on("+CMGL", Form::Exec, listMessages);
    d.on("+CMGL", Form::Set, listMessages);
    d.on("+CMGL", Form::Test, [](Context& ctx) {
        ctx.info("+CMGL: (0-4)");
        return Final::ok();
    });
    d.on("+CMGR", Form::Set, readMessage);
    d.on("+CMGD", Form::Set, deleteMessages);
    // Lists the indices in use in the store messageStorage(m, 0) returns, e.g. "+CMGD:
    // (1,4),(0-4)"; without a store the first list is empty.
    d.on("+CMGD", Form::Test, [](Context& ctx) {
        Modem& m = ctx.modem;
        if (const auto error = m.needSimCms())
            return *error;
        std::string used;
        if (const MessageStore* store = messageStorage(m, 0)) {
            for (const auto& [index, msg] : store->slots)
                used += (used.empty() ? "" : ",") + std::to_string(index);
        }
        ctx.info("+CMGD: (" + used + "),(0-4)");
        return Final::ok();
    });

    d.on("+CSCA", Form::Set, [](Context& ctx) {
        const auto& args = ctx.args();
        if (!args || args->empty() || args->size() > 2 || !(*args)[0].present)
            return Final::error();
        Modem& m = ctx.modem;
        if (const auto error = m.needSimCms())
            return *error;
        // The number arrives in the +CSCS character set and must convert, pass isAddressText and
        // hold at most 21 characters.
        const auto number = fromTe(m.settings().charset, (*args)[0].text);
        if (!number || !isAddressText(*number) || number->size() > 21)
            return Final::cmsError(cms::InvalidPduParameter);
        // A missing or empty type means 129.
        const auto type = hasArg(*args, 1) ? intArg(*args, 1, 0, 255) : std::optional<long>(129);
        if (!type)
            return Final::error();
        // Type 145 marks the number international even without its '+'.
        m.card().serviceCentre = (*type == 145 && number->front() != '+') ? "+" + *number : *number;
        return Final::ok();
    });
    d.on("+CSCA", Form::Read, [](Context& ctx) {
        Modem& m = ctx.modem;
        if (const auto error = m.needSimCms())
            return *error;
        const std::string& sca = m.card().serviceCentre;
        // The type is not stored but derived: a leading '+' reports 145, and anything else,
        // including an empty centre, reports 129.
        const int type = !sca.empty() && sca.front() == '+' ? 145 : 129;
        ctx.info("+CSCA: " + quoted(toTe(m.settings().charset, sca)) + "," + std::to_string(type));
        return Final::ok();
    });

    d.on("+CNMI", Form::Set, indications);
    d.on("+CNMI", Form::Read, [](Context& ctx) {
        const Settings& s = ctx.modem.settings();
        ctx.info("+CNMI: " + std::to_string(s.cnmiMode) + "," + std::to_string(s.cnmiMt) + ","
                 + std::to_string(s.cnmiBm) + "," + std::to_string(s.cnmiDs) + "," + std::to_string(s.cnmiBfr));
        return Final::ok();
    });
    d.on("+CNMI", Form::Test, [](Context& ctx) {
        ctx.info("+CNMI: (0-2),(0-3),(0,2),(0-2),(0,1)");
        return Final::ok();
    });

    // Acknowledging a directly routed message only means something under
    // +CSMS=1, and only while one is waiting for it.
    const Handler acknowledge = [](Context& ctx) {
        return ctx.modem.acknowledge() ? Final::ok() : Final::cmsError(cms::NoAckExpected);
    };
    // One handler serves both forms, so any parameters given to +CNMA= are not examined.
    d.on("+CNMA", Form::Exec, acknowledge);
    d.on("+CNMA", Form::Set, acknowledge);
}

}  // namespace virtualcard
