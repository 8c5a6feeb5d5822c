/*
 * Builds the four box buttons of the message pages as one column of equal buttons, each captioned
 * from the language strings.
 */
#include "sms/SmsBoxColumn.h"

#include "config/ResStringManager.h"
#include "widgets/TImButton.h"

namespace {
constexpr int kLeft = 20;
constexpr int kTop = 20;
constexpr int kWidth = 140;
constexpr int kHeight = 32;
constexpr int kGap = 12;
} // namespace

SmsBoxColumn SmsBoxColumn::make(QWidget* page)
{
    const auto button = [&](const char* name, const char* key, int row) {
        // Each row starts kHeight + kGap = 44 pixels below the one above, so row 3 starts at y =
        // 20 + 3 * 44 = 152.
        TImButton* b = makeImButton(page, name, {kLeft, kTop + row * (kHeight + kGap), kWidth, kHeight});
        b->setText(langText(key));
        return b;
    };
    return {button("btnReceiveBox", "SMS_BTN_STR_ReceiveBox", 0), button("btnSendBox", "SMS_BTN_STR_SendBox", 1),
            button("btnDraftBox", "SMS_BTN_STR_DraftBox", 2), button("btnWriteSms", "SMS_BTN_STR_NewMessage", 3)};
}
