#include "device/StkSession.h"

#include "device/DeviceLibrary.h"
#include "device/DeviceLog.h"
#include "device/MecCodes.h"
#include "device/StkRecord.h"
#include "device/at/ParseStk.h"
#include "device/pdu/Hex.h"
#include "device/stk/StkText.h"
#include "platform/WindowMessage.h"

#include <algorithm>
#include <cstring>

namespace {

bool isDigitsAnswer(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+'; });
}

std::size_t characterCount(std::string_view utf8)
{
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string quotedHex(const std::vector<std::uint8_t>& bytes)
{
    return "\"" + pdu::toHex(bytes) + "\"";
}

}  // namespace

void StkSession::install()
{
    library_.engine().addUrcHandler("+CUSATP:", [this](const at::Urc& u) { onProactiveCommand(u.line); });
    library_.engine().addUrcHandler("+CUSATEND", [this](const at::Urc&) { onSessionEnd(); });
}

void StkSession::reset()
{
    std::lock_guard guard(lock_);
    availability_ = Availability::Unknown;
    mainMenu_.reset();
    pending_.reset();
}

MecCode StkSession::unavailableCode() const
{
    return availability_ == Availability::Unavailable ? mec::NotSupported : mec::BadArgument;
}

void StkSession::postMainMenu(unsigned message)
{
    std::optional<MEC_STK_RECORD> record;
    {
        std::lock_guard guard(lock_);
        if (mainMenu_)
            record = stkRecordOf(*mainMenu_);
    }
    if (record)
        postMessageWithBlock(library_.appWindow(), message, BlockParam::LParam, *record);
}

MecCode StkSession::requestMainMenu()
{
    bool active = false;
    {
        std::lock_guard guard(lock_);
        if (availability_ == Availability::Unavailable)
            return mec::NotSupported;
        if (availability_ == Availability::Active && !mainMenu_)
            return mec::Ok;  // the menu comes when the card sends it
        active = availability_ == Availability::Active;
    }
    if (active) {
        postMainMenu(wm::DevStkMainMenu);
        return mec::Ok;
    }
    const at::AtResult result = library_.run({.text = "AT+CUSATA=1"});
    std::lock_guard guard(lock_);
    if (result.ok()) {
        availability_ = Availability::Active;
        return mec::Ok;
    }
    if (result.answered()) {
        logDeviceEvent("the card has no SIM toolkit commands (AT+CUSATA=1 answered " +
                       std::string(at::outcomeName(result.outcome)) + ")");
        availability_ = Availability::Unavailable;
        return mec::NotSupported;
    }
    return codeOf(result);
}

MecCode StkSession::selectMainMenu(std::uint32_t itemId)
{
    {
        std::lock_guard guard(lock_);
        if (availability_ != Availability::Active || !mainMenu_)
            return unavailableCode();
        const auto& items = mainMenu_->items;
        if (itemId > 0xFF || std::none_of(items.begin(), items.end(), [&](const stk::MenuItem& i) { return i.id == itemId; }))
            return mec::BadArgument;
        // A choice from the main menu starts a new session: whatever the
        // card still waited for is over.
        pending_.reset();
    }
    const at::AtCommand command{.text = "AT+CUSATE=" + quotedHex(stk::buildMenuSelection(static_cast<std::uint8_t>(itemId))),
                                .prefixes = {"+CUSATE:"}};
    const at::AtResult result = library_.run(command);
    if (result.ok()) {
        at::Cusate answer;
        const std::string* line = result.line("+CUSATE:");
        if (line && at::parseCusate(*line, answer) && answer.busy != 0) {
            logDeviceEvent("the SIM was busy and did not take the menu choice: " + *line);
            return mec::SimBusy;
        }
        return mec::Ok;
    }
    if (mayBeUnknownCommand(result)) {
        logDeviceEvent("the card has no SIM toolkit envelope command (AT+CUSATE answered " +
                       std::string(at::outcomeName(result.outcome)) + ")");
        std::lock_guard guard(lock_);
        availability_ = Availability::Unavailable;
        return mec::NotSupported;
    }
    return library_.failureCode(command, result);
}

std::optional<stk::ProactiveCommand> StkSession::takePending(std::initializer_list<std::uint8_t> types)
{
    if (!pending_ || std::find(types.begin(), types.end(), pending_->details.type) == types.end())
        return std::nullopt;
    auto out = std::move(pending_);
    pending_.reset();
    return out;
}

MecCode StkSession::selectSubMenu(std::uint32_t itemId)
{
    std::optional<stk::ProactiveCommand> command;
    {
        std::lock_guard guard(lock_);
        if (availability_ != Availability::Active)
            return unavailableCode();
        if (!pending_ || pending_->details.type != stk::type::SelectItem)
            return mec::BadArgument;
        const auto& items = pending_->items;
        if (itemId > 0xFF || std::none_of(items.begin(), items.end(), [&](const stk::MenuItem& i) { return i.id == itemId; }))
            return mec::BadArgument;
        command = takePending({stk::type::SelectItem});
    }
    return respond({.details = command->details, .itemId = static_cast<int>(itemId)});
}

MecCode StkSession::menuBack(bool oneLevel)
{
    std::optional<stk::ProactiveCommand> command;
    {
        std::lock_guard guard(lock_);
        if (availability_ != Availability::Active)
            return unavailableCode();
        command = std::move(pending_);
        pending_.reset();
    }
    if (!command) {
        // Nothing asked: the user is at the main menu already.
        postMainMenu(wm::DevStkMainMenu2);
        return mec::Ok;
    }
    return respond({.details = command->details,
                    .result = oneLevel ? stk::result::BackwardMove : stk::result::SessionEndedByUser});
}

MecCode StkSession::confirmDisplayText()
{
    std::optional<stk::ProactiveCommand> command;
    {
        std::lock_guard guard(lock_);
        if (availability_ != Availability::Active)
            return unavailableCode();
        command = takePending({stk::type::DisplayText});
    }
    if (!command)
        return mec::BadArgument;
    return respond({.details = command->details});
}

MecCode StkSession::inputText(std::uint32_t inputKind, const char* text)
{
    const std::string answer = text ? std::string(text, strnlen(text, 4096)) : std::string();
    std::optional<stk::ProactiveCommand> command;
    std::vector<std::uint8_t> value;
    {
        std::lock_guard guard(lock_);
        if (availability_ != Availability::Active)
            return unavailableCode();
        if (!pending_ || (pending_->details.type != stk::type::GetInput && pending_->details.type != stk::type::GetInkey))
            return mec::BadArgument;
        const stk::ProactiveCommand& asked = *pending_;
        const stk::InputKind kind = asked.inputKind();
        if (inputKind != static_cast<std::uint32_t>(kind)) {
            logDeviceEvent("an input answer was not sent: it is of another kind than asked for");
            return mec::BadArgument;
        }
        if (kind == stk::InputKind::YesNo) {
            value = {stk::DcsGsm8, static_cast<std::uint8_t>(answer == "1" ? 0x01 : 0x00)};
        } else {
            const std::size_t count = characterCount(answer);
            const std::size_t min = asked.details.type == stk::type::GetInput ? asked.minLength : 1;
            const std::size_t max = asked.details.type == stk::type::GetInput ? asked.maxLength : 1;
            const bool digits = kind == stk::InputKind::Digits || kind == stk::InputKind::Ucs2Digits;
            const bool ucs2 = kind == stk::InputKind::Ucs2 || kind == stk::InputKind::Ucs2Digits;
            const std::uint8_t dcs = ucs2 ? stk::DcsUcs2 : asked.wantsPackedAnswer() ? stk::DcsPacked : stk::DcsGsm8;
            auto encoded = stk::textStringValue(dcs, answer);
            if (count < min || count > max || (digits && !isDigitsAnswer(answer)) || !encoded) {
                logDeviceEvent("an input answer was not sent: its length or its characters are not what was asked for");
                return mec::BadArgument;
            }
            value = std::move(*encoded);
        }
        command = takePending({stk::type::GetInput, stk::type::GetInkey});
    }
    return respond({.details = command->details, .textString = std::move(value), .withTextString = true});
}

MecCode StkSession::respond(const stk::TerminalResponse& response)
{
    const at::AtCommand command{.text = "AT+CUSATT=" + quotedHex(stk::buildTerminalResponse(response))};
    const at::AtResult result = library_.run(command);
    return result.ok() ? mec::Ok : library_.failureCode(command, result);
}

void StkSession::onProactiveCommand(const std::string& line)
{
    std::vector<std::uint8_t> bytes;
    // A card that floods broken commands costs a few log lines, with the count.
    static const std::string unreadable = "a SIM toolkit command could not be read";
    static const std::string notUnderstood = "a SIM toolkit command could not be understood";
    if (!at::parseCusatp(line, bytes)) {
        logReportFailure(unreadable, line);
        return;
    }
    endReportFailures(unreadable);
    const stk::Parsed parsed = stk::parseProactiveCommand(bytes);
    if (!parsed.ok()) {
        logReportFailure(notUnderstood, line, stk::parseErrorText(parsed.error));
        if (parsed.hasDetails) {
            const std::uint8_t why = parsed.error == stk::ParseError::UnknownType   ? stk::result::BeyondCapabilities
                                     : parsed.error == stk::ParseError::MissingValue ? stk::result::RequiredValuesMissing
                                                                                     : stk::result::DataNotUnderstood;
            respond({.details = parsed.command.details, .result = why});
        }
        return;
    }
    endReportFailures(notUnderstood);
    const stk::ProactiveCommand& command = parsed.command;
    if (parsed.command.itemsDropped > 0)
        logDeviceEvent("a SIM toolkit menu had more than 20 items; the rest are left out");
    const MEC_STK_RECORD record = stkRecordOf(command);
    QObject* window = library_.appWindow();
    switch (command.details.type) {
    case stk::type::SetUpMenu: {
        {
            std::lock_guard guard(lock_);
            availability_ = Availability::Active;
            if (command.removesMenu())
                mainMenu_.reset();
            else
                mainMenu_ = command;
        }
        respond({.details = command.details});
        if (!command.removesMenu())
            postMessageWithBlock(window, wm::DevStkMainMenu, BlockParam::LParam, record);
        return;
    }
    case stk::type::SelectItem:
    case stk::type::GetInput:
    case stk::type::GetInkey: {
        {
            std::lock_guard guard(lock_);
            pending_ = command;
        }
        const unsigned message = command.details.type == stk::type::SelectItem ? wm::DevStkSubMenu : wm::DevStkInputText;
        postMessageWithBlock(window, message, BlockParam::LParam, record);
        return;
    }
    case stk::type::DisplayText: {
        if (command.waitsForUser()) {
            std::lock_guard guard(lock_);
            pending_ = command;
        }
        postMessageWithBlock(window, wm::DevStkDisplayText, BlockParam::LParam, record);
        // A text that clears itself needs nothing from the user.
        if (!command.waitsForUser())
            respond({.details = command.details});
        return;
    }
    case stk::type::SendShortMessage:
        postMessageWithBlock(window, wm::DevStkSmsState, BlockParam::LParam, record);
        sendShortMessage(command);
        return;
    default:
        return;
    }
}

void StkSession::sendShortMessage(const stk::ProactiveCommand& command)
{
    // The service centre in front of the TPDU as +CMGS takes it: its length
    // in octets, then type and digits; none given, the card's own (00).
    std::vector<std::uint8_t> pduBytes;
    if (command.address.empty() || command.address.size() > 11) {
        pduBytes.push_back(0);
    } else {
        pduBytes.push_back(static_cast<std::uint8_t>(command.address.size()));
        pduBytes.insert(pduBytes.end(), command.address.begin(), command.address.end());
    }
    pduBytes.insert(pduBytes.end(), command.tpdu.begin(), command.tpdu.end());
    const at::AtCommand send{.text = "AT+CMGS=" + std::to_string(command.tpdu.size()), .prefixes = {"+CMGS:"},
                             .timeout = at::kNetworkTimeout, .promptPayload = pdu::toHex(pduBytes)};
    const at::AtResult result = library_.run(send);
    if (!result.ok())
        logDeviceEvent("the message the SIM toolkit asked for was not sent (" +
                       std::string(at::outcomeName(result.outcome)) + ")");
    respond({.details = command.details, .result = result.ok() ? stk::result::Ok : stk::result::NetworkUnable});
}

void StkSession::onSessionEnd()
{
    {
        std::lock_guard guard(lock_);
        pending_.reset();
    }
    // The user is back at the main menu.
    postMainMenu(wm::DevStkMainMenu2);
}
