// The phonebook in the main window: its page, the phonebook button, and the
// other windows' way to a new contact.

#include "app/Ui_mainfrm.h"

#include "app/PbScreensLink.h"
#include "business/TBL_base.h"
#include "phonebook/Ui_pbmain.h"
#include "phonebook/Ui_pbsel.h"
#include "sms/Ui_sms_edit.h"
#include "widgets/TImButton.h"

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

QString TMainform::pickRecipients()
{
    QString numbers;
    if (FrmSel)
        FrmSel->PickRecipients(numbers);
    return numbers;
}
