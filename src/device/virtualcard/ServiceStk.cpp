// The SIM toolkit (TS 27.007 +CUSATA, +CUSATP, +CUSATT, +CUSATE, +CUSATEND)
// with the scenario's toolkit application behind it. Switched on, the SIM
// sends its main menu (SET UP MENU); a menu selection envelope opens an
// item: a sub-menu (SELECT ITEM), a text (DISPLAY TEXT), an input (GET
// INPUT) or a short message (SEND SHORT MESSAGE). Each proactive command
// goes out unsolicited after the final result of the command that caused
// it. After a text, an input or a message the sub-menu it came from is
// offered again; at the top the session ends (+CUSATEND). Back (result 11)
// goes up one menu, leave (result 10) ends the session.

#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Hex.h"
#include "device/pdu/Septets.h"
#include "device/stk/StkCommand.h"
#include "device/stk/StkText.h"
#include "device/stk/StkTlv.h"
#include "device/virtualcard/ServiceUtil.h"

#include <algorithm>

namespace virtualcard {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Serves the SIM toolkit commands for a menu application described by the card's StkApplication.
// Application holds references to the modem, its StkRun (menu path, pending command number and
// type, answer log) and the item tree. Its send method encodes each proactive command as BER-TLV,
// emits it as a +CUSATP unsolicited line, and records its number and type as pending. A +CUSATT
// terminal response must match that pending command; depending on its result the session opens an
// item, shows a menu again or ends. A +CUSATE menu-selection envelope always starts again from the
// main menu. The free functions encode alpha identifiers, text strings and the SMS-SUBMIT carried
// by SEND SHORT MESSAGE.
void appendTlv(Bytes& out, std::uint8_t tag, const Bytes& value)
{
    out.push_back(tag);
    stk::appendLength(out, value.size());
    out.insert(out.end(), value.begin(), value.end());
}

// An alpha identifier: the default alphabet when it can, else UCS-2 (0x80).
Bytes alphaOf(const std::string& text)
{
    // Default-alphabet codes go in unpacked, one per octet; other text gets the 0x80 marker and
    // UCS-2.
    if (const auto codes = pdu::utf8ToGsm(text))
        return *codes;
    Bytes out{0x80};
    const auto ucs2 = pdu::utf8ToUcs2(text);
    out.insert(out.end(), ucs2.begin(), ucs2.end());
    return out;
}

// A text string: packed default alphabet when it can, else UCS-2.
Bytes textOf(const std::string& text)
{
    if (auto packed = stk::textStringValue(stk::DcsPacked, text))
        return *packed;
    return *stk::textStringValue(stk::DcsUcs2, text);
}

// An SMS-SUBMIT in the default alphabet (UCS-2 when it must), no validity.
Bytes submitTpdu(const std::string& to, const std::string& text)
{
    // The first octet 0x01 makes an SMS-SUBMIT with no validity period, and TP-MR is left at 0.
    Bytes tpdu{0x01, 0x00};
    const bool international = !to.empty() && to[0] == '+';
    const std::string digits = international ? to.substr(1) : to;
    // The address length counts digits, not octets; "+4912" gives digits "4912", length 4, and the
    // international type 0x91.
    tpdu.push_back(static_cast<std::uint8_t>(digits.size()));
    tpdu.push_back(international ? 0x91 : 0x81);
    // Digits pair up swapped within each octet, with F filling an odd tail: "123" becomes 0x21,
    // 0xF3.
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int low = digits[i] - '0';
        const int high = i + 1 < digits.size() ? digits[i + 1] - '0' : 0xF;
        tpdu.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
    tpdu.push_back(0x00);  // PID
    // Default-alphabet text up to 160 septets goes packed with DCS 0x00, and its length is a
    // septet count. Other text goes as UCS-2 with DCS 0x08, cut to 140 octets: a 200-character
    // text keeps 70 characters.
    if (const auto codes = pdu::utf8ToGsm(text); codes && codes->size() <= 160) {
        tpdu.push_back(0x00);
        tpdu.push_back(static_cast<std::uint8_t>(codes->size()));
        const auto packed = pdu::packSeptets(*codes);
        tpdu.insert(tpdu.end(), packed.begin(), packed.end());
    } else {
        auto ucs2 = pdu::utf8ToUcs2(text);
        ucs2.resize(std::min<std::size_t>(ucs2.size(), 140));
        tpdu.push_back(0x08);
        tpdu.push_back(static_cast<std::uint8_t>(ucs2.size()));
        tpdu.insert(tpdu.end(), ucs2.begin(), ucs2.end());
    }
    return tpdu;
}

void keepAnswer(StkRun& run, std::string answer)
{
    // The log is first in, first out: once MaxAnswers entries are held, the oldest is dropped.
    if (run.answers.size() == StkRun::MaxAnswers)
        run.answers.erase(run.answers.begin());
    run.answers.push_back(std::move(answer));
}

// A fresh Application is built for each command; all state that must last lives in StkRun and the
// card.
class Application {
public:
    explicit Application(Modem& m) : m_(m), run_(m.stk()), app_(m.card().stk) {}

    void sendMainMenu()
    {
        // With no items no SET UP MENU goes out, so nothing is pending and +CUSATT stays refused.
        if (app_.items.empty())
            return;
        Bytes body = alphaTlv(app_.title);
        appendItems(body, app_.items);
        send(stk::type::SetUpMenu, 0x00, 0x82, body);
    }

    // The menu open now: the main menu when no sub-menu is.
    const std::vector<StkItem>& currentItems() const
    {
        // Each index in menuPath selects a sub-menu one level deeper; open pushes only indices
        // found by itemIndex, so each one is valid for its level.
        const std::vector<StkItem>* items = &app_.items;
        for (const std::size_t i : run_.menuPath)
            items = &(*items)[i].items;
        return *items;
    }

    void open(std::size_t index)
    {
        const StkItem& item = currentItems()[index];
        switch (item.kind) {
        case StkItem::Kind::Menu:
            run_.menuPath.push_back(index);
            sendSubMenu();
            return;
        case StkItem::Kind::Text: {
            Bytes body;
            appendTlv(body, 0x8D, textOf(item.text));
            // The 0x80 qualifier is set when the item asks the user to clear the text.
            send(stk::type::DisplayText, item.confirm ? 0x80 : 0x00, 0x02, body);
            return;
        }
        case StkItem::Kind::Input: {
            Bytes body;
            appendTlv(body, 0x8D, textOf(item.text));
            // The response-length object carries the minimum and maximum, each cut to one octet.
            appendTlv(body, 0x91, {static_cast<std::uint8_t>(item.minLength), static_cast<std::uint8_t>(item.maxLength)});
            // Bit 0x01 allows any characters instead of digits only, and bit 0x02 asks for UCS-2.
            const std::uint8_t qualifier = (item.digits ? 0x00 : 0x01) | (item.ucs2 ? 0x02 : 0x00);
            send(stk::type::GetInput, qualifier, 0x82, body);
            return;
        }
        case StkItem::Kind::Sms: {
            Bytes body = alphaTlv(item.alpha);
            appendTlv(body, 0x8B, submitTpdu(item.to, item.text));
            send(stk::type::SendShortMessage, 0x00, 0x83, body);
            return;
        }
        }
    }

    void sendSubMenu()
    {
        const std::vector<StkItem>* items = &app_.items;
        const StkItem* menu = nullptr;
        for (const std::size_t i : run_.menuPath) {
            menu = &(*items)[i];
            items = &menu->items;
        }
        // An empty path shows the main items again as SELECT ITEM under the application title.
        Bytes body = alphaTlv(menu ? menu->label : app_.title);
        appendItems(body, *items);
        send(stk::type::SelectItem, 0x00, 0x82, body);
    }

    // After a text, an input or a message: its menu again, or the end.
    void afterLeaf()
    {
        if (run_.menuPath.empty())
            endSession();
        else
            sendSubMenu();
    }

    void back()
    {
        // Only a back from a SELECT ITEM climbs one level. A back from a text, input or message
        // shows its own menu again; for example, path {1,0} becomes {1}, and {} ends the session.
        if (!run_.menuPath.empty() && run_.pendingType == stk::type::SelectItem)
            run_.menuPath.pop_back();
        afterLeaf();
    }

    void endSession()
    {
        // Clearing the pending number makes further +CUSATT answers refused until a new command
        // goes out; the session itself stays active.
        run_.menuPath.clear();
        run_.pendingNumber = 0;
        run_.pendingType = 0;
        m_.urc({"+CUSATEND"});
    }

private:
    Bytes alphaTlv(const std::string& text)
    {
        Bytes out;
        appendTlv(out, 0x85, alphaOf(text));
        return out;
    }

    void appendItems(Bytes& body, const std::vector<StkItem>& items)
    {
        for (const StkItem& item : items) {
            Bytes value{static_cast<std::uint8_t>(item.id)};
            const Bytes label = alphaOf(item.label);
            value.insert(value.end(), label.begin(), label.end());
            appendTlv(body, 0x8F, value);
        }
    }

    void send(std::uint8_t type, std::uint8_t qualifier, std::uint8_t destination, const Bytes& values)
    {
        // Command numbers cycle 1 to 254 (254 % 254 + 1 = 1), so 0 can mean "nothing pending".
        run_.lastNumber = run_.lastNumber % 254 + 1;
        run_.pendingNumber = run_.lastNumber;
        run_.pendingType = type;
        Bytes body;
        // The command details object holds number, type and qualifier, and the device identities
        // object gives source 0x81 and the chosen destination.
        appendTlv(body, 0x81, {static_cast<std::uint8_t>(run_.lastNumber), type, qualifier});
        appendTlv(body, 0x82, {0x81, destination});
        body.insert(body.end(), values.begin(), values.end());
        Bytes command;
        appendTlv(command, stk::ProactiveCommandTag, body);
        std::string hex = pdu::toHex(command);
        // The quirk sends the hex unquoted and lower-cased; otherwise it goes quoted as toHex
        // returns it.
        if (m_.card().quirks.stkLowerCaseHex) {
            std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
            m_.urc({"+CUSATP: " + hex});
        } else {
            m_.urc({"+CUSATP: " + quoted(hex)});
        }
    }

    Modem& m_;
    StkRun& run_;
    const StkApplication& app_;
};

std::optional<Bytes> hexArg(const Context& ctx)
{
    const auto& args = ctx.args();
    // Exactly one present argument is required; invalid hex yields nullopt.
    if (!args || args->size() != 1 || !hasArg(*args, 0))
        return std::nullopt;
    return pdu::fromHex((*args)[0].text);
}

// The value of the first data object with this tag (comprehension bit off).
std::optional<std::span<const std::uint8_t>> valueOf(const std::vector<stk::Tlv>& tlvs, std::uint32_t tag)
{
    for (const stk::Tlv& t : tlvs)
        if (t.tag == tag)
            return t.value;
    return std::nullopt;
}

std::optional<std::size_t> itemIndex(const std::vector<StkItem>& items, std::span<const std::uint8_t> id)
{
    // Items match by their identifier octet, not by position, and the identifier must be exactly
    // one octet.
    if (id.size() != 1)
        return std::nullopt;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].id == id[0])
            return i;
    return std::nullopt;
}

Final terminalResponse(Context& ctx)
{
    Modem& m = ctx.modem;
    StkRun& run = m.stk();
    const auto bytes = hexArg(ctx);
    if (!bytes)
        return Final::error();
    // Without an active session and a pending command, every terminal response is refused.
    if (!run.active || run.pendingNumber == 0)
        return Final::cmeError(cme::NotAllowed);
    const auto tlvs = stk::splitTlvs(*bytes);
    const auto details = tlvs ? valueOf(*tlvs, stk::tag::CommandDetails) : std::nullopt;
    const auto result = tlvs ? valueOf(*tlvs, stk::tag::Result) : std::nullopt;
    // The response must name the pending command: for pending number 5 and type SELECT ITEM,
    // details must be exactly 5, that type, and a qualifier.
    if (!details || details->size() != 3 || !result || result->empty() || (*details)[0] != run.pendingNumber
        || (*details)[1] != run.pendingType)
        return Final::cmeError(cme::IncorrectParameters);
    const int type = run.pendingType;
    const std::uint8_t general = (*result)[0];
    Application app(m);
    // Clearing the pending number first makes a repeated response refused.
    run.pendingNumber = 0;
    // Any answer to SET UP MENU ends the session at once.
    if (type == stk::type::SetUpMenu) {
        app.endSession();
        return Final::ok();
    }
    if (general == stk::result::SessionEndedByUser) {
        keepAnswer(run, "leave");
        app.endSession();
        return Final::ok();
    }
    if (general == stk::result::BackwardMove) {
        keepAnswer(run, "back");
        run.pendingType = type;
        app.back();
        return Final::ok();
    }
    if (type == stk::type::SelectItem) {
        const auto id = valueOf(*tlvs, stk::tag::ItemIdentifier);
        const auto index = id ? itemIndex(app.currentItems(), *id) : std::nullopt;
        // Any other result, or an identifier not in the current menu, ends the session.
        if (general != stk::result::Ok || !index) {
            app.endSession();
            return Final::ok();
        }
        keepAnswer(run, "item " + std::to_string((*id)[0]));
        app.open(*index);
        return Final::ok();
    }
    // A successful input logs its decoded text, or "?" if it cannot be decoded. A failed input or
    // text logs nothing, yet still returns to its menu.
    if (type == stk::type::GetInput && general == stk::result::Ok) {
        const auto text = valueOf(*tlvs, stk::tag::TextString);
        const auto decoded = text ? stk::textStringToUtf8(*text) : std::nullopt;
        keepAnswer(run, "input " + decoded.value_or("?"));
    } else if (type == stk::type::DisplayText && general == stk::result::Ok) {
        keepAnswer(run, "confirm");
    } else if (type == stk::type::SendShortMessage) {
        // A message logs its result whatever it is.
        keepAnswer(run, "sms " + std::to_string(general));
    }
    app.afterLeaf();
    return Final::ok();
}

Final envelope(Context& ctx)
{
    Modem& m = ctx.modem;
    StkRun& run = m.stk();
    const auto bytes = hexArg(ctx);
    if (!bytes)
        return Final::error();
    // No pending command is needed: a selection is accepted at any time while the session is
    // active.
    if (!run.active)
        return Final::cmeError(cme::NotAllowed);
    // A menu selection: D3, its length, then the data objects.
    std::size_t pos = 1;
    // readLength moves pos past the length octets, which must cover exactly the rest: D3 07 plus 7
    // octets gives 9 - 2 = 7.
    const auto length = bytes->empty() || (*bytes)[0] != stk::MenuSelectionTag ? std::nullopt
                                                                               : stk::readLength(*bytes, pos);
    if (!length || *length != bytes->size() - pos)
        return Final::cmeError(cme::IncorrectParameters);
    const auto tlvs = stk::splitTlvs(std::span<const std::uint8_t>(*bytes).subspan(pos));
    const auto id = tlvs ? valueOf(*tlvs, stk::tag::ItemIdentifier) : std::nullopt;
    // A new choice from the main menu ends whatever went on.
    run.menuPath.clear();
    Application app(m);
    const auto index = id ? itemIndex(app.currentItems(), *id) : std::nullopt;
    if (!index)
        return Final::cmeError(cme::IncorrectParameters);
    keepAnswer(run, "item " + std::to_string((*id)[0]));
    // The +CUSATE line comes before open, so the proactive command it triggers follows it.
    ctx.info("+CUSATE: \"\",0");
    app.open(*index);
    return Final::ok();
}

// Every form of the toolkit commands answers ERROR on a card without them,
// and needs the SIM otherwise.
Handler toolkit(Handler handler)
{
    return [handler = std::move(handler)](Context& ctx) {
        // The toolkit check comes before the SIM check, so a card without the toolkit answers
        // ERROR even without a SIM.
        if (!ctx.modem.card().stk.present)
            return Final::error();
        if (auto refused = ctx.modem.needSimCme())
            return *refused;
        return handler(ctx);
    };
}

}  // namespace

void registerStk(Dispatcher& d)
{
    d.on("+CUSATA", Form::Set, toolkit([](Context& ctx) {
        const auto& args = ctx.args();
        const auto on = args && args->size() == 1 ? intArg(*args, 0, 0, 1) : std::nullopt;
        if (!on)
            return Final::error();
        Modem& m = ctx.modem;
        const bool wasActive = m.stk().active;
        // Every set resets the whole run, path and answer log included, even when the state does
        // not change. The main menu goes out only when the toolkit is switched from off to on.
        m.stk() = StkRun{};
        m.stk().active = *on == 1;
        if (m.stk().active && !wasActive)
            Application(m).sendMainMenu();
        return Final::ok();
    }));
    d.on("+CUSATA", Form::Read, toolkit([](Context& ctx) {
        ctx.info("+CUSATA: " + std::to_string(ctx.modem.stk().active ? 1 : 0));
        return Final::ok();
    }));
    d.on("+CUSATA", Form::Test, toolkit([](Context& ctx) {
        ctx.info("+CUSATA: (0-1)");
        return Final::ok();
    }));
    d.on("+CUSATT", Form::Set, toolkit(terminalResponse));
    d.on("+CUSATT", Form::Test, toolkit([](Context&) { return Final::ok(); }));
    d.on("+CUSATE", Form::Set, toolkit(envelope));
    d.on("+CUSATE", Form::Test, toolkit([](Context&) { return Final::ok(); }));
}

}  // namespace virtualcard
