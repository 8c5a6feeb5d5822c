// The call window in the main window: what it asks of the main window, and
// the library's call messages passed on to it.

#include "app/Ui_mainfrm.h"

#include "app/CallWindowLink.h"

#include "calls/MecCallLibrary.h"
#include "config/ResStringManager.h"
#include "calls/Ui_call_managerform.h"
#include "platform/WindowMessage.h"
#include "widgets/TImButton.h"

void TMainform::buildCallWindow()
{
    callLink_ = std::make_unique<CallWindowLink>(*this);
    // The window owns its library: what it asked of the card goes with it.
    Call_managerform = new TCall_managerform(std::make_unique<MecCallLibrary>(), callLink_.get(), Mainpanel);
    Call_managerform->hide();
    CallButton->show();
    CallButton->setEnabled(true);
    connect(CallButton, &TImButton::clicked, this, &TMainform::showCallsPage);
}

void TMainform::showCallsPage()
{
    showPage(Call_managerform);
    setCaption(langText("Main_Calls_BTN_STR"));
}

void TMainform::dialNumber(const QString& number)
{
    if (Call_managerform)
        Call_managerform->DialNumber(number);
}

bool TMainform::handleCallMessage(WindowMessage& message)
{
    if (!Call_managerform)
        return false;
    switch (message.message()) {
    case wm::WM_CALL_INCOMING:
        if (auto number = message.takeBlock<std::string>())
            Call_managerform->IncomingCall(QString::fromStdString(*number));
        return true;
    case wm::DevDialResult:
        Call_managerform->DialResult(static_cast<int>(message.wParam()));
        return true;
    case wm::DevCallReleased:
        Call_managerform->CallReleased();
        return true;
    case wm::DevCallAnswered:
        Call_managerform->CallAnswered();
        closeCallPopup();
        return true;
    case wm::DevCallIdle:
        Call_managerform->AllCallsIdle();
        return true;
    case wm::DevCallMissed:
        Call_managerform->IncomingEnded();
        closeCallPopup();
        return true;
    default:
        return false;
    }
}

void TMainform::closeCallPopup()
{
    if (callPopup_ && callPopup_->kind() == 2)
        callPopup_->close();
}
