// The phonebook in the main window: its page, the contact editor and
// viewer, the phonebook button, and the other windows' way to a new contact.

#include "app/Ui_mainfrm.h"

#include "app/PbScreensLink.h"
#include "business/TBL_base.h"
#include "phonebook/Ui_pbedit.h"
#include "phonebook/Ui_pbmain.h"
#include "phonebook/Ui_pbsel.h"
#include "phonebook/Ui_pbview.h"
#include "sms/Ui_sms_edit.h"
#include "sms/Ui_sms_list.h"
#include "sms/Ui_sms_read.h"
#include "widgets/TImButton.h"

#include <cstring>

void TMainform::buildPhonebookPages()
{
    TBL_base* business = businessRoot();
    if (!business)
        return;
    pbLink_ = std::make_unique<PbScreensLink>(*this);
    FrmContacts = new TFrmContacts(business->pb(), business->settings(), *pbLink_, Mainpanel);
    FrmContacts->hide();
    FrmSel = new TFrmSel(business->pb(), this);
    FrmContacts->setPicker(FrmSel);
    if (FrmSmsEdit)
        FrmSmsEdit->setPhonebookWindow(FrmContacts);
    FmEditPB = new TFmEditPB(business->pb(), business->settings(), *pbLink_, Mainpanel);
    FmEditPB->hide();
    FmEditPB->setList(FrmContacts);
    FrmViewPB = new TFrmViewPB(business->pb(), *pbLink_, Mainpanel);
    FrmViewPB->hide();
    FrmContacts->setEditors({
        [this](const MEC_CONTACT_RECORD* edited, const MEC_CONTACT_RECORD* preset, bool storagesEnabled) {
            if (edited)
                FmEditPB->OpenEdit(*edited);
            else
                // A number from another window is no contact of the list's folder.
                FmEditPB->OpenNew(preset, preset == nullptr, storagesEnabled);
        },
        [this](const MEC_CONTACT_RECORD& contact) { FrmViewPB->ShowContact(&contact); },
        [this] { FmEditPB->GoOffline(); },
    });
    // Done, they give the panel back to the page they were opened from: the
    // phonebook, or the message or call-record page that asked for a contact.
    const auto back = [this](QWidget* closing) {
        showPage(pageBeforeShown_ && pageBeforeShown_ != closing ? pageBeforeShown_.data() : FrmContacts);
    };
    connect(FmEditPB, &TFmEditPB::closed, this, [this, back] { back(FmEditPB); });
    connect(FrmViewPB, &TFrmViewPB::closed, this, [this, back] { back(FrmViewPB); });
    PonebookButton->setEnabled(true);
    connect(PonebookButton, &TImButton::clicked, this, [this] { showPage(FrmContacts); });
}

void TMainform::writeMessageFromPhonebook(const QString& numbers)
{
    if (FrmSmsEdit)
        FrmSmsEdit->WriteToNumbers(numbers, true);
}

void TMainform::saveNumber(const QString& number)
{
    if (FrmContacts)
        FrmContacts->NewContactWithNumber(number);
}

void TMainform::pickRecipients(std::function<void(const QString& numbers)> picked)
{
    if (FrmSel)
        FrmSel->PickRecipients([picked = std::move(picked)](int, const QString& numbers) {
            if (picked)
                picked(numbers);
        });
}

void TMainform::refreshContactNames()
{
    // The list reads each row's name as it reads the rows; the call records
    // read theirs whenever their page is shown, which the closing editor
    // does when they asked for the contact.
    if (FrmSmsList)
        FrmSmsList->Reload();
    if (FrmSmsRead && FrmSmsRead->record()) {
        const SMS_RECORD& record = *FrmSmsRead->record();
        FrmSmsRead->ShowContactName(
            contactName(QString::fromUtf8(record.number, static_cast<qsizetype>(strnlen(record.number, sizeof record.number)))));
    }
}
