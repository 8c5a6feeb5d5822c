#include "device/StkRecord.h"

#include "platform/RecordText.h"

#include <algorithm>

MEC_STK_RECORD stkRecordOf(const stk::ProactiveCommand& c)
{
    MEC_STK_RECORD r{};
    const std::size_t count = std::min<std::size_t>(c.items.size(), std::size(r.items));
    r.itemCount = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
        copyRecordText(r.items[i], sizeof r.items[i], c.items[i].text);
        r.itemIds[i] = c.items[i].id;
    }
    copyRecordText(r.title, sizeof r.title, c.alpha);
    r.displayKind = c.waitsForUser() ? 2 : 1;
    switch (c.details.type) {
    case stk::type::DisplayText:
        copyRecordText(r.text, sizeof r.text, c.text);
        break;
    case stk::type::SendShortMessage:
        copyRecordText(r.text, sizeof r.text, c.alpha);
        break;
    case stk::type::GetInput:
    case stk::type::GetInkey:
        copyRecordText(r.prompt, sizeof r.prompt, c.text);
        r.inputKind = static_cast<std::uint32_t>(c.inputKind());
        // GET INKEY asks for one character; a yes/no has no length.
        r.minLength = c.details.type == stk::type::GetInput ? static_cast<std::uint32_t>(c.minLength) : 1;
        r.maxLength = c.details.type == stk::type::GetInput ? static_cast<std::uint32_t>(c.maxLength) : 1;
        break;
    default:
        break;
    }
    return r;
}
