// USSD (TS 27.007 +CUSD): the network's menus of the scenario. A request
// is taken at once (OK) and the network's answer comes later as an
// unsolicited +CUSD: 1 while the menu waits for a reply, 0 when the
// dialogue is over, 4 for a code the network does not know, 5 when it never
// answers.

#include "device/pdu/GsmAlphabet.h"
#include "device/pdu/Hex.h"
#include "device/pdu/Septets.h"
#include "device/virtualcard/ServiceUtil.h"

namespace virtualcard {

namespace {

constexpr int kDcsGsm7 = 15;  // default alphabet, language unspecified
constexpr int kDcsUcs2 = 72;

const UssdNode* nodeAt(const UssdService& service, const std::vector<std::string>& path)
{
    if (path.empty())
        return nullptr;
    auto code = service.codes.find(path.front());
    if (code == service.codes.end())
        return nullptr;
    const UssdNode* node = &code->second;
    for (std::size_t i = 1; i < path.size(); ++i) {
        auto next = node->options.find(path[i]);
        if (next == node->options.end())
            return nullptr;
        node = &next->second;
    }
    return node;
}

// The answer's <str> and <dcs>. A 7-bit text goes as it is, unless it
// holds a line break (which would end the line) or the card packs its
// answers: then as the hex of its packed septets. A card that keeps raw
// line breaks sends them as CR LF inside the quotes.
std::string answerFields(const Modem& m, const UssdNode& node)
{
    if (node.ucs2)
        return quoted(pdu::toHex(pdu::utf8ToUcs2(node.text))) + "," + std::to_string(kDcsUcs2);
    const bool lineBreak = node.text.find_first_of("\r\n") != std::string::npos;
    if (lineBreak && m.card().quirks.ussdRawLines && !m.card().quirks.ussdPackedHex) {
        std::string text;
        for (char c : node.text)
            text += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return quoted(text) + "," + std::to_string(kDcsGsm7);
    }
    if (m.card().quirks.ussdPackedHex || lineBreak) {
        const auto codes = pdu::utf8ToGsm(node.text);
        if (codes)
            return quoted(pdu::toHex(pdu::packSeptets(*codes))) + "," + std::to_string(kDcsGsm7);
    }
    return quoted(node.text) + "," + std::to_string(kDcsGsm7);
}

void present(Modem& m, const std::string& line)
{
    if (m.settings().cusd == 1)
        m.urc({line});
}

Final request(Context& ctx, const std::string& text)
{
    Modem& m = ctx.modem;
    UssdDialogue& dialogue = m.ussd();
    if (dialogue.answerTimer != 0)
        return Final::cmeError(cme::NotAllowed);  // the network has not answered yet
    const Registration r = m.registration();
    if (m.functionality() != 1 || (r.stat != 1 && r.stat != 5))
        return Final::cmeError(cme::NoNetworkService);
    std::vector<std::string> path = dialogue.open ? dialogue.path : std::vector<std::string>{};
    path.push_back(text);
    const UssdService& service = m.card().ussd;
    const UssdNode* node = nodeAt(service, path);
    const bool timeout = node && node->timeout;
    dialogue.answerTimer = m.schedule(timeout ? service.timeoutMs : service.answerMs, [&m, path] {
        UssdDialogue& d = m.ussd();
        d.answerTimer = 0;
        const UssdNode* answer = nodeAt(m.card().ussd, path);
        if (!answer || answer->timeout) {
            d = UssdDialogue{};
            present(m, answer ? "+CUSD: 5" : "+CUSD: 4");
            return;
        }
        const bool more = !answer->options.empty();
        d.open = more;
        d.path = more ? path : std::vector<std::string>{};
        present(m, "+CUSD: " + std::string(more ? "1," : "0,") + answerFields(m, *answer));
    });
    return Final::ok();
}

}  // namespace

void registerUssd(Dispatcher& d)
{
    d.on("+CUSD", Form::Set, [](Context& ctx) {
        const auto& args = ctx.args();
        if (!args || args->empty() || args->size() > 3)
            return Final::error();
        const auto n = intArg(*args, 0, 0, 2);
        if (!n)
            return Final::error();
        Modem& m = ctx.modem;
        if (*n == 2) {
            // The dialogue ends; an answer still on its way is dropped.
            if (m.ussd().answerTimer != 0)
                m.cancel(m.ussd().answerTimer);
            m.ussd() = UssdDialogue{};
            return Final::ok();
        }
        m.settings().cusd = static_cast<int>(*n);
        if (!hasArg(*args, 1))
            return Final::ok();
        if (hasArg(*args, 2)) {
            const auto dcs = intArg(*args, 2, 0, 255);
            if (!dcs)
                return Final::error();
            if (*dcs != 0 && *dcs != kDcsGsm7)
                return Final::cmeError(cme::NotSupported);
        }
        const std::string& text = (*args)[1].text;
        if (text.empty() || text.size() > 160)
            return Final::cmeError(cme::TextTooLong);
        return request(ctx, text);
    });
    d.on("+CUSD", Form::Read, [](Context& ctx) {
        ctx.info("+CUSD: " + std::to_string(ctx.modem.settings().cusd));
        return Final::ok();
    });
    d.on("+CUSD", Form::Test, [](Context& ctx) {
        ctx.info("+CUSD: (0-2)");
        return Final::ok();
    });
}

}  // namespace virtualcard
