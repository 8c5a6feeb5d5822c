// The services page's showing and its work with the network: the reading
// under the progress box, one request after the other, and what stops it
// (a cancel, the page left, the card gone); the applies' hold on the page.

#include "services/Ui_setsupply.h"

#include "app/Ui_messagebox.h"
#include "business/CardState.h"
#include "config/ResStringManager.h"
#include "settings/Ui_progressbox.h"

#include <QCheckBox>
#include <QHideEvent>
#include <QInputDialog>

void TSet_SS::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TSet_SS::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Left, not merely hidden with the main window: what goes on stops.
    if (isHidden())
        stopWork();
}

void TSet_SS::FormShow()
{
    if (setCaption_)
        setCaption_(langText("SET_SUPPLY_SERVICE"));
    // Without a ready SIM the network cannot be asked: the page shows
    // nothing to change.
    if (cardState_ == Ready && !settings_.loaded() && !reading() && !applying_)
        startLoading();
    showTab(Tab::Forwarding);
}

void TSet_SS::startLoading()
{
    settings_.setLoaded(true);
    allRead_ = true;
    QWidget* owner = loadingOwner_ ? loadingOwner_ : window();
    run_ = std::make_unique<ProgressRun>(owner, MsgButtonMode::MSG_BUTTON_SINGLE, langText("SET_SUPPLY_LOADING"),
                                         [this](bool busy) {
                                             if (loadingBusy_)
                                                 loadingBusy_(busy);
                                         });
    ++runNumber_;
    run_->onCancel([this] { cancelLoading(); });
    loadForwarding();
}

void TSet_SS::loadForwarding()
{
    settings_.readForwarding([this](int failures) {
        if (failures != 0)
            loadFailed();
        loadBarring();
    });
}

void TSet_SS::loadBarring()
{
    settings_.readBarring([this](int failures) {
        if (failures != 0)
            loadFailed();
        loadPresentation();
    });
}

// The presentation and waiting boxes are enabled once read.
void TSet_SS::loadPresentation()
{
    if (CheckBox_CLIP->isEnabled()) {
        loadWaiting();
        return;
    }
    settings_.readCallerPresentation([this](bool read) {
        CheckBox_CLIP->setEnabled(read);
        if (!read)
            loadFailed();
        loadWaiting();
    });
}

void TSet_SS::loadWaiting()
{
    if (CheckBox_CCWA->isEnabled()) {
        finishLoading();
        return;
    }
    settings_.readCallWaiting([this](bool read) {
        CheckBox_CCWA->setEnabled(read);
        if (!read)
            loadFailed();
        finishLoading();
    });
}

void TSet_SS::loadFailed()
{
    if (run_)
        run_->setText(langText("SET_CALL_BARRING") + langText("SET_SUPPLY_CALLSET_DEFEAT"));
    settings_.setLoaded(false);
    allRead_ = false;
}

void TSet_SS::finishLoading()
{
    run_.reset();
    if (QWidget* main = loadingOwner_ ? loadingOwner_ : window(); main && main->isVisible())
        main->activateWindow();
    if (allRead_ && CheckBox_CCWA->isEnabled())
        ShowMessage(this, langText("SET_SUPPLY_SUCCESS"), MsgIcon::Information);
    else
        ShowMessage(this, langText("SET_SUPPLY_CALLSET_DEFEAT").trimmed(), MsgIcon::Warning);
    showTab(tab_);
}

void TSet_SS::cancelLoading()
{
    // Nothing more is asked, and the answer on its way is not taken in:
    // what was read stays, the rest is read at the next showing.
    settings_.stop();
    settings_.setLoaded(false);
    // Heard inside the box's own cancel: the box goes once that is over.
    QMetaObject::invokeMethod(
        this,
        [this, number = runNumber_] {
            if (!run_ || number != runNumber_)
                return;
            run_.reset();
            showTab(tab_);
        },
        Qt::QueuedConnection);
}

void TSet_SS::stopWork()
{
    if (passwordDialog_)
        passwordDialog_->close();
    if (!run_ && !applying_)
        return;
    settings_.stop();
    // What was not read (or not read back) is read at the next showing.
    settings_.setLoaded(false);
    run_.reset();
    if (applying_)
        endApplying();
}

void TSet_SS::startApplying()
{
    applying_ = true;
    updateTabButtons();
    updateApplyHold();
}

void TSet_SS::endApplying()
{
    applying_ = false;
    updateTabButtons();
    updateApplyHold();
}
