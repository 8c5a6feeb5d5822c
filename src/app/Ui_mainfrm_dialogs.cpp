// The windows the main window opens on its own: the PIN and PUK dialogs, the
// unlock dialog, the about box and the new-event popups. None of them runs
// a loop of its own inside the card-state machine: each is shown and its
// answer comes back later as a message or a signal.

#include "app/Ui_mainfrm.h"

#include "calls/Ui_call_managerform.h"

#include <QLineEdit>

#include "app/AboutVersions.h"
#include "app/StartupNotices.h"
#include "app/Ui_aboutbox.h"
#include "app/Ui_messagebox.h"
#include "app/Ui_passworddlg.h"
#include "config/ResStringManager.h"
#include "network/Ui_unlockfrm.h"
#include "platform/WindowMessage.h"
#include "sms/Ui_newmsgfrm.h"

#include <utility>

namespace {

// Dialogs go without telling anyone: their answers belong to a state that
// has passed.
template <class Dialog>
void dismiss(QPointer<Dialog>& dialog, QObject* receiver)
{
    if (!dialog)
        return;
    dialog->disconnect(receiver);
    dialog->hide();
    dialog->deleteLater();
    dialog = nullptr;
}

} // namespace

void TMainform::showStartupNotices()
{
    if (startupNoticesShown_)
        return;
    startupNoticesShown_ = true;
    for (const QString& notice : {damagedSettingsNotice(), pcStoreNotice()})
        if (!notice.isEmpty())
            showStartupBox(notice);
}

void TMainform::showStartupBox(const QString& text)
{
    ++startupBoxes_;
    ShowMessage(nullptr, text, MsgIcon::Warning, [window = QPointer<TMainform>(this)] {
        if (window)
            window->startupBoxClosed();
    });
}

void TMainform::startupBoxClosed()
{
    if (--startupBoxes_ > 0)
        return;
    if (const std::function<void()> open = std::exchange(waitingCodeDialog_, nullptr))
        open();
}

bool TMainform::codeDialogWaits(std::function<void()> open)
{
    if (startupBoxes_ == 0)
        return false;
    waitingCodeDialog_ = std::move(open);
    return true;
}

void TMainform::openPinDialog()
{
    if (codeDialogWaits([this] { openPinDialog(); }))
        return;
    dismiss(pinDialog_, this);
    pinDialog_ = new TPasswordDlg(PasswordMode::StartupPin, this);
    pinDialog_->setWindowTitle(langText("Main_EnterPIN_STR"));
    pinDialog_->setStayOnTop(true);
    giveEmergencyNumbers(pinDialog_);
    pinDialog_->show();
}

void TMainform::giveEmergencyNumbers(TPasswordDlg* dialog)
{
    // A number of the SIM's list typed into the code field and cancelled
    // leaves the card as it is, so that the number can be dialled. Until
    // the list is read, the numbers every telephone takes do the same.
    if (!device_)
        return;
    device_->readEmergencyNumbers([this, dialog = QPointer<TPasswordDlg>(dialog)](MecCode code, const EmergencyList& list) {
        if (code != 0 || !dialog)
            return;
        dialog->setEmergencyNumbers([list](const QString& number) { return list.contains(number); },
                                    [this] { return Call_managerform ? Call_managerform->Memo1->text() : QString(); });
    });
}

void TMainform::openPukDialogs()
{
    if (codeDialogWaits([this] { openPukDialogs(); }))
        return;
    dismiss(pukDialog_, this);
    dismiss(newPinDialog_, this);
    pukDialog_ = new TPasswordDlg(PasswordMode::StartupPuk, this);
    newPinDialog_ = new TPasswordDlg(PasswordMode::NewPin, this);
    pukDialog_->setStayOnTop(true);
    giveEmergencyNumbers(pukDialog_);
    pukDialog_->show();
}

void TMainform::askForNewPin()
{
    if (!newPinDialog_) {
        monitor_.pukCancelled();
        return;
    }
    connect(
        newPinDialog_, &QDialog::finished, this,
        [this](int result) {
            const QString newPin = newPinDialog_ ? newPinDialog_->firstCode() : QString();
            dismiss(pukDialog_, this);
            dismiss(newPinDialog_, this);
            if (result == 1)
                monitor_.newPinEntered(newPin.toStdString());
            else
                monitor_.pukCancelled();
            render();
        },
        Qt::SingleShotConnection);
    newPinDialog_->setStayOnTop(true);
    newPinDialog_->open();
}

void TMainform::codeDialogAnswered(unsigned message, int answer)
{
    if (message == wm::WM_PIN_RESULT) {
        const QString pin = pinDialog_ ? pinDialog_->firstCode() : QString();
        dismiss(pinDialog_, this);
        if (answer == 100)
            monitor_.pinEntered(pin.toStdString());
        else if (answer == 102)
            monitor_.pinCancelled();
        return;
    }
    if (answer == 104) {
        const QString puk = pukDialog_ ? pukDialog_->firstCode() : QString();
        monitor_.pukEntered(puk.toStdString());
    } else if (answer == 106) {
        dismiss(pukDialog_, this);
        dismiss(newPinDialog_, this);
        monitor_.pukCancelled();
    }
}

void TMainform::openUnlockDialog()
{
    if (codeDialogWaits([this] { openUnlockDialog(); }))
        return;
    dismiss(unlockDialog_, this);
    unlockDialog_ = new TUI_UnlockNetFrm();
    unlockDialog_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    connect(unlockDialog_, &QDialog::finished, this, [this](int result) {
        std::optional<std::string> code;
        if (result == 1 && unlockDialog_)
            code = unlockDialog_->unlockCode().toStdString();
        dismiss(unlockDialog_, this);
        monitor_.unlockAnswered(code);
        render();
    });
    unlockDialog_->open();
}

void TMainform::closeCodeDialogs()
{
    // A dialog still waiting for a start-up box belongs to a state that
    // has passed too.
    waitingCodeDialog_ = nullptr;
    dismiss(pinDialog_, this);
    dismiss(pukDialog_, this);
    dismiss(newPinDialog_, this);
    dismiss(unlockDialog_, this);
}

void TMainform::setCodeDialogsStayOnTop(bool onTop)
{
    for (TPasswordDlg* dialog : {pinDialog_.data(), pukDialog_.data(), newPinDialog_.data()})
        if (dialog)
            dialog->setStayOnTop(onTop);
}

// ---------------------------------------------------------------- about box

void TMainform::Menu_AboutClick()
{
    auto* box = new TAboutBox(detailMode_, mayReadCardVersions(cardState(), callState_, dataState_));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box->open();
    // The internal versions show for one opening.
    detailMode_ = false;
}

// ---------------------------------------------------------------- popups

void TMainform::showBatteryPopup(int kind, const QString& text)
{
    // A call's popup stays; an older battery notice gives way to the newer.
    if (callPopup_ && callPopup_->kind() == 2)
        return;
    if (callPopup_)
        callPopup_->close();
    // Battery notices close and free themselves on their timer.
    auto* popup = new TNewMsgForm(kind, text);
    callPopup_ = popup;
    placePopup(popup, newMsgPopup_ != nullptr);
    popup->show();
}

void TMainform::showNewEventPopup(int kind, const QString& text, bool aboveOtherPopup)
{
    auto* popup = new TNewMsgForm(kind, text);
    if (kind == 1) {
        newMsgPopup_ = popup;
        connect(popup, &TNewMsgForm::smsClicked, this, [this] {
            restoreFromTray();
            ImImage_NewSmsClick();
        });
        connect(popup, &TNewMsgForm::released, this, &TMainform::releaseNewMessagePopup);
    } else {
        callPopup_ = popup;
        // Answering and rejecting are the call window's buttons; the popup
        // closes either way.
        connect(popup, &TNewMsgForm::acceptCall, this, [this] {
            restoreFromTray();
            if (Call_managerform)
                Call_managerform->DialAction();
        });
        connect(popup, &TNewMsgForm::rejectCall, this, [this] {
            if (Call_managerform)
                Call_managerform->HangupAction();
        });
        popup->setAttribute(Qt::WA_DeleteOnClose);
    }
    placePopup(popup, aboveOtherPopup);
    popup->show();
}

void TMainform::releaseNewMessagePopup()
{
    if (newMsgPopup_) {
        newMsgPopup_->disconnect(this);
        newMsgPopup_->deleteLater();
        newMsgPopup_ = nullptr;
    }
}
