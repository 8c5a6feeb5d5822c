// The USSD/STK page of the main window: the USSD dialogue's page inside its
// container, the SIM toolkit's page, the STK button that opens them, and
// their window messages.

#include "app/Ui_mainfrm.h"

#include "app/SatMenuLink.h"
#include "business/TBL_base.h"
#include "platform/WindowMessage.h"
#include "services/Satmenudisplay.h"
#include "services/Ui_affixationfrm.h"
#include "services/Ui_ussd.h"
#include "widgets/TImButton.h"

// Builds the USSD container page, the USSD dialogue inside it and the SIM toolkit page, then shows
// the STK button that opens the container. Without a business root it returns before building
// anything, which is why the message handler checks each page before using it.
void TMainform::buildServicePages()
{
    TBL_base* business = businessRoot();
    if (!business)
        return;
    // One caption setter is shared by both pages, so either of them can set the main window's
    // caption.
    const auto caption = [this](const QString& text) { setCaption(text); };
    Affixationfrm = new TAffixationfrm(Mainpanel);
    Affixationfrm->hide();
    Affixationfrm->setCaptionSetter(caption);
    Ussdfrm = new Tussdfrm(business->ussd());
    Ussdfrm->setCaptionSetter(caption);
    Affixationfrm->setUssdPage(Ussdfrm);
    satLink_ = std::make_unique<SatMenuLink>(*this);
    SatMenuDisplayForm = new TSatMenuDisplayForm(*satLink_, Mainpanel);
    SatMenuDisplayForm->hide();
    // The toolkit page is put in the panel first, and only then does its STK button handler run as
    // if it had been clicked.
    Affixationfrm->setToolkitOpener([this] {
        showPage(SatMenuDisplayForm);
        SatMenuDisplayForm->buttonStkBTNClick();
    });
    StkButton->show();
    connect(StkButton, &TImButton::clicked, this, [this] { showPage(Affixationfrm); });
}

// Returns true for each USSD or STK message it recognises, even if no page exists to take it, and
// false for any other message so the caller can pass it elsewhere.
bool TMainform::handleServiceMessage(WindowMessage& message)
{
    switch (message.message()) {
    case wm::DevUssdResult:
        // The answer block is taken out of the message, and it is dropped if no USSD page was
        // built.
        if (auto answer = message.takeBlock<MEC_USSD_RECORD>(); answer && Ussdfrm)
            Ussdfrm->AnswerArrived(std::move(answer));
        return true;
    case wm::WM_USSD_STATE:
        if (Ussdfrm)
            Ussdfrm->DrawFromState();
        return true;
    case wm::DevStkMainMenu:
    case wm::DevStkSubMenu:
    case wm::DevStkDisplayText:
    case wm::DevStkMainMenu2:
    case wm::DevStkSmsState:
    case wm::DevStkInputText:
    case wm::LibraryIgnored3231:
        // The page copies what it needs; the block goes with the event.
        if (SatMenuDisplayForm)
            SatMenuDisplayForm->StkMessage(message.message(), message.block<MEC_STK_RECORD>());
        return true;
    default:
        return false;
    }
}

// Reports not busy when there is no business root.
bool TMainform::ussdBusy() const
{
    TBL_base* business = businessRoot();
    return business && business->ussd().busy();
}
