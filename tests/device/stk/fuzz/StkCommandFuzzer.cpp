// libFuzzer target for the proactive command parser. The rule: any input
// gives an error or a command, never a crash; a command that parsed keeps
// its bounds (items, valid UTF-8 texts), and the answer built from its
// details reads back as the same data objects.

#include "device/pdu/Hex.h"
#include "device/pdu/Utf.h"
#include "device/stk/StkCommand.h"
#include "device/stk/StkText.h"
#include "device/stk/StkTlv.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

bool validUtf8(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size())
        if (pdu::nextCodePoint(text, pos) == pdu::InvalidCodePoint)
            return false;
    return true;
}

void check(std::span<const std::uint8_t> input)
{
    const stk::Parsed p = stk::parseProactiveCommand(input);
    if (p.hasDetails) {
        stk::TerminalResponse r{.details = p.command.details, .result = stk::result::DataNotUnderstood};
        const auto response = stk::buildTerminalResponse(r);
        const auto tlvs = stk::splitTlvs(response);
        require(tlvs && tlvs->size() == 3 && (*tlvs)[0].value.size() == 3, "terminal response does not read back");
        require((*tlvs)[0].value[1] == p.command.details.type, "terminal response changed the command type");
    }
    if (!p.ok())
        return;
    const stk::ProactiveCommand& c = p.command;
    require(c.items.size() <= stk::kMaxItems, "more items than the bound");
    require(validUtf8(c.alpha) && validUtf8(c.text), "a text is not UTF-8");
    for (const auto& item : c.items)
        require(validUtf8(item.text), "an item text is not UTF-8");
    require(c.minLength <= c.maxLength, "response length upside down");
    (void)c.inputKind();
    (void)c.removesMenu();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    check(input);
    // Also as the hex text of a +CUSATP line.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto decoded = pdu::fromHex(text))
        check(*decoded);
    require(validUtf8(stk::alphaToUtf8(input)), "an alpha identifier is not UTF-8");
    if (const auto t = stk::textStringToUtf8(input))
        require(validUtf8(*t), "a text string is not UTF-8");
    return 0;
}
