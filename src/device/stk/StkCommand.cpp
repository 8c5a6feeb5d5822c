#include "device/stk/StkCommand.h"

#include "device/stk/StkText.h"
#include "device/stk/StkTlv.h"

#include <algorithm>

namespace stk {

namespace {

constexpr std::uint8_t kDeviceKeypad = 0x01;
constexpr std::uint8_t kDeviceUicc = 0x81;
constexpr std::uint8_t kDeviceTerminal = 0x82;

bool knownTag(std::uint32_t t)
{
    switch (t) {
    case tag::CommandDetails:
    case tag::DeviceIdentities:
    case tag::Address:
    case tag::AlphaIdentifier:
    case tag::SmsTpdu:
    case tag::TextString:
    case tag::Item:
    case tag::ItemIdentifier:
    case tag::ResponseLength:
    case tag::IconIdentifier:
    case tag::ItemIconIdentifiers:
        return true;
    default:
        return false;
    }
}

bool knownType(std::uint8_t t)
{
    return t == type::SendShortMessage || t == type::DisplayText || t == type::GetInkey || t == type::GetInput
        || t == type::SelectItem || t == type::SetUpMenu;
}

ParseError readValues(const std::vector<Tlv>& tlvs, ProactiveCommand& c)
{
    bool hasText = false;
    bool hasLength = false;
    for (const Tlv& tlv : tlvs) {
        const auto v = tlv.value;
        switch (tlv.tag) {
        case tag::AlphaIdentifier:
            if (!c.hasAlpha) {
                c.alpha = alphaToUtf8(v);
                c.hasAlpha = true;
            }
            break;
        case tag::Item: {
            if (c.items.size() >= kMaxItems) {
                ++c.itemsDropped;
                break;
            }
            // An empty item is the "no items" of a menu being taken away.
            MenuItem item;
            if (!v.empty()) {
                item.id = v[0];
                item.text = alphaToUtf8(v.subspan(1));
            }
            c.items.push_back(std::move(item));
            break;
        }
        case tag::TextString: {
            if (hasText)
                break;
            auto text = textStringToUtf8(v);
            if (!text)
                return ParseError::BadValue;
            c.text = std::move(*text);
            hasText = true;
            break;
        }
        case tag::ResponseLength:
            if (v.size() != 2 || v[0] > v[1])
                return ParseError::BadValue;
            c.minLength = v[0];
            c.maxLength = v[1];
            hasLength = true;
            break;
        case tag::Address:
            if (c.address.empty())
                c.address.assign(v.begin(), v.end());
            break;
        case tag::SmsTpdu:
            if (c.tpdu.empty())
                c.tpdu.assign(v.begin(), v.end());
            break;
        default:
            if (tlv.required && !knownTag(tlv.tag))
                return ParseError::UnknownRequired;
            break;
        }
    }
    switch (c.details.type) {
    case type::SetUpMenu:
    case type::SelectItem:
        if (c.items.empty())
            return ParseError::MissingValue;
        if (!c.removesMenu()) {
            for (const MenuItem& item : c.items)
                if (item.text.empty() && item.id == 0)
                    return ParseError::BadValue;
        }
        break;
    case type::DisplayText:
    case type::GetInkey:
        if (!hasText)
            return ParseError::MissingValue;
        break;
    case type::GetInput:
        if (!hasText || !hasLength)
            return ParseError::MissingValue;
        break;
    case type::SendShortMessage:
        if (c.tpdu.empty())
            return ParseError::MissingValue;
        break;
    default:
        break;
    }
    return ParseError::None;
}

void appendTlv(std::vector<std::uint8_t>& out, std::uint8_t t, std::span<const std::uint8_t> value)
{
    out.push_back(t);
    appendLength(out, value.size());
    out.insert(out.end(), value.begin(), value.end());
}

}  // namespace

bool ProactiveCommand::removesMenu() const
{
    return details.type == type::SetUpMenu && items.size() == 1 && items[0].id == 0 && items[0].text.empty();
}

InputKind ProactiveCommand::inputKind() const
{
    const std::uint8_t q = details.qualifier;
    if (details.type == type::GetInkey && (q & 0x04))
        return InputKind::YesNo;
    const bool alphabet = (q & 0x01) != 0;
    const bool ucs2 = (q & 0x02) != 0;
    if (alphabet)
        return ucs2 ? InputKind::Ucs2 : InputKind::Gsm;
    return ucs2 ? InputKind::Ucs2Digits : InputKind::Digits;
}

const char* parseErrorText(ParseError error)
{
    switch (error) {
    case ParseError::None: return "no error";
    case ParseError::NotProactive: return "not a proactive command";
    case ParseError::BadLength: return "a length runs past the data";
    case ParseError::NoCommandDetails: return "no command details";
    case ParseError::UnknownType: return "a command type not carried out here";
    case ParseError::MissingValue: return "a value the command needs is missing";
    case ParseError::BadValue: return "a value cannot be read";
    case ParseError::UnknownRequired: return "an unknown data object marked as required";
    }
    return "unknown error";
}

Parsed parseProactiveCommand(std::span<const std::uint8_t> data)
{
    Parsed out;
    if (data.empty() || data[0] != ProactiveCommandTag) {
        out.error = ParseError::NotProactive;
        return out;
    }
    std::size_t pos = 1;
    const auto length = readLength(data, pos);
    if (!length || *length > data.size() - pos) {
        out.error = ParseError::BadLength;
        return out;
    }
    // Bytes after the command (filler some cards leave) are not read.
    const auto tlvs = splitTlvs(data.subspan(pos, *length));
    if (!tlvs) {
        out.error = ParseError::BadLength;
        return out;
    }
    const auto details = std::find_if(tlvs->begin(), tlvs->end(),
                                      [](const Tlv& t) { return t.tag == tag::CommandDetails; });
    if (details == tlvs->end() || details->value.size() < 3) {
        out.error = ParseError::NoCommandDetails;
        return out;
    }
    out.command.details = {details->value[0], details->value[1], details->value[2]};
    out.hasDetails = true;
    if (!knownType(out.command.details.type)) {
        out.error = ParseError::UnknownType;
        return out;
    }
    out.error = readValues(*tlvs, out.command);
    return out;
}

std::vector<std::uint8_t> buildTerminalResponse(const TerminalResponse& r)
{
    std::vector<std::uint8_t> out;
    const std::uint8_t details[] = {r.details.number, r.details.type, r.details.qualifier};
    appendTlv(out, 0x80 | tag::CommandDetails, details);
    const std::uint8_t devices[] = {kDeviceTerminal, kDeviceUicc};
    appendTlv(out, 0x80 | tag::DeviceIdentities, devices);
    const std::uint8_t result[] = {r.result};
    appendTlv(out, 0x80 | tag::Result, result);
    if (r.itemId >= 0) {
        const std::uint8_t id[] = {static_cast<std::uint8_t>(r.itemId)};
        appendTlv(out, 0x80 | tag::ItemIdentifier, id);
    }
    if (r.withTextString)
        appendTlv(out, 0x80 | tag::TextString, r.textString);
    return out;
}

std::vector<std::uint8_t> buildMenuSelection(std::uint8_t itemId)
{
    std::vector<std::uint8_t> body;
    const std::uint8_t devices[] = {kDeviceKeypad, kDeviceUicc};
    appendTlv(body, 0x80 | tag::DeviceIdentities, devices);
    const std::uint8_t id[] = {itemId};
    appendTlv(body, 0x80 | tag::ItemIdentifier, id);
    std::vector<std::uint8_t> out{MenuSelectionTag};
    appendLength(out, body.size());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace stk
