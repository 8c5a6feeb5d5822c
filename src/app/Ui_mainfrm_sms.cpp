// The message screens in the main window: their pages, the message button,
// the new-message indicator and the library's message events passed on.

#include "app/Ui_mainfrm.h"

#include "app/SmsScreensLink.h"
#include "business/EventBlocks.h"
#include "business/TBL_base.h"
#include "platform/RecordText.h"
#include "platform/WindowMessage.h"
#include "sms/Ui_sms_edit.h"
#include "sms/Ui_sms_list.h"
#include "sms/Ui_sms_main.h"
#include "sms/Ui_sms_read.h"
#include "widgets/TImButton.h"

namespace {
// The list shows the card memory with the PC.
std::uint8_t listedStorage(std::uint8_t storage)
{
    // For example, a message stored in CardMemory is listed under Pc, and any other storage value
    // is returned unchanged.
    return storage == mecsms::CardMemory ? mecsms::Pc : storage;
}
} // namespace

// Creates the four message screens and gives each of the first three the others; the editor also
// gets the list directly. Nothing is built without a business root, which is why the handlers
// below check the pointers.
void TMainform::buildMessagePages()
{
    TBL_base* business = businessRoot();
    if (!business)
        return;
    smsLink_ = std::make_unique<SmsScreensLink>(*this);
    FrmSmsMain = new TFrmSmsMain(business->sms(), business->settings(), *smsLink_, Mainpanel);
    FrmSmsList = new TFrmSmsList(business->sms(), *smsLink_, Mainpanel);
    FrmSmsRead = new TFrmSmsRead(business->sms(), *smsLink_, Mainpanel);
    FrmSmsEdit = new TFrmSmsEdit(business->sms(), *smsLink_, *FrmSmsList, Mainpanel);
    FrmSmsMain->setScreens(FrmSmsList, FrmSmsRead, FrmSmsEdit);
    FrmSmsList->setScreens(FrmSmsMain, FrmSmsRead, FrmSmsEdit);
    FrmSmsRead->setScreens(FrmSmsMain, FrmSmsList, FrmSmsEdit);
    // All four start hidden, and showPage brings up whichever one is needed.
    for (QWidget* page : {static_cast<QWidget*>(FrmSmsMain), static_cast<QWidget*>(FrmSmsList),
                          static_cast<QWidget*>(FrmSmsRead), static_cast<QWidget*>(FrmSmsEdit)})
        page->hide();
    // A closed editor gives the panel back to the page it was opened from.
    connect(FrmSmsEdit, &TFrmSmsEdit::closed, this, [this] {
        // Falls back to the message main page when there is no earlier page, or when the earlier
        // page was the editor itself.
        QWidget* back = pageBeforeShown_ && pageBeforeShown_ != FrmSmsEdit ? pageBeforeShown_.data() : FrmSmsMain;
        showPage(back);
    });
    MsgButton->setEnabled(true);
    connect(MsgButton, &TImButton::clicked, this, [this] {
        showPage(FrmSmsMain);
        // The storage-full check runs every time the button opens the main page.
        FrmSmsMain->CheckStorageFull();
    });
}

// Returns true for a new message or a delivery report even when the block is missing, and false
// for anything else.
bool TMainform::handleSmsMessage(WindowMessage& message)
{
    switch (message.message()) {
    case wm::WM_SMS_NEW:
        if (auto record = message.takeBlock<SMS_RECORD>()) {
            // Only the newest is kept, for the indicator.
            newSmsRecord_ = std::move(record);
            // The list is reloaded only if it is showing the new message's folder and storage,
            // after mapping card memory to Pc. Otherwise only the counts on the main page are
            // refreshed.
            if (FrmSmsList && FrmSmsList->folder() == newSmsRecord_->folder
                && FrmSmsList->storage() == listedStorage(newSmsRecord_->storage))
                FrmSmsList->Reload();
            else if (FrmSmsMain)
                FrmSmsMain->RefreshCounts();
            ShowNewMessage(QString::fromUtf8(blockText(newSmsRecord_->number)));
        }
        return true;
    case wm::WM_SMS_REPORT:
        if (auto block = message.takeBlock<DeliveryReportBlock>(); block && FrmSmsMain)
            FrmSmsMain->ShowDeliveryReport(block->result, QString::fromUtf8(blockText(block->number)),
                                           QString::fromUtf8(blockText(block->time)));
        return true;
    default:
        return false;
    }
}

// Opens the box of the newest message and selects it. The box uses the listed storage, while the
// selection uses the record's own storage. The indicator is cleared even when there is no record.
void TMainform::ImImage_NewSmsClick()
{
    Mainpanel->show();
    if (newSmsRecord_ && FrmSmsList) {
        const SMS_RECORD record = *newSmsRecord_;
        FrmSmsList->ShowBox(record.folder, listedStorage(record.storage));
        FrmSmsList->selectMessage(record.index, record.storage);
    }
    ClearNewMessage();
}

// Opens the editor with the same call as the phonebook's path, but with the second argument false
// instead of true.
void TMainform::writeMessage(const QString& numbers)
{
    if (FrmSmsEdit)
        FrmSmsEdit->WriteToNumbers(numbers, false);
}
