/*
 * Builds the supplementary services page: three tabs (forwarding, barring, and caller presentation
 * with call waiting) that share one Cancel button, each with its own Apply button in the same
 * place. The states live in SupplementarySettings; each tab is drawn from it through the
 * servicerules views, and each Apply hands the user's choices back to it and finishes in a
 * completion. On a Ready card state the stored caller-ID mode is sent again; any other state stops
 * the work, resets the settings, disables every control and gives way to the security page. Call
 * and data-state window messages hold every Apply button. startApplying and endApplying bracket
 * each apply, and the tab buttons and Apply buttons read applying_.
 */
#include "services/Ui_setsupply.h"

#include "app/Ui_messagebox.h"
#include "business/CardState.h"
#include "config/AllConfigFile.h"
#include "config/ResStringManager.h"
#include "device/at/ParseServices.h"
#include "services/ServiceRules.h"
#include "settings/Ui_progressbox.h"
#include "platform/WindowMessage.h"
#include "skin/FaceManager.h"
#include "widgets/MakeWidget.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {
using S = SupplementarySettings;

constexpr int kLeft = 40;
constexpr int kTabTop = 44;
constexpr int kTabWidth = 150;
constexpr int kTabHeight = 28;
constexpr int kFirstRow = 92;
constexpr int kRowStep = 40;
constexpr int kRowHeight = 24;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonTop = 330;

// Connection states of the Internet page in which the card is busy with the
// connection itself: connecting, cancelling, disconnecting.
bool connectionInTransition(int state)
{
    // Only the values 1, 2 and 4 count; any other connection state leaves the Apply buttons free.
    return state == 1 || state == 2 || state == 4;
}
} // namespace

// settings_ works on the library passed in or, when none is passed, on one the page creates and
// keeps in ownLibrary_.
TSet_SS::TSet_SS(AllConfigFile& settings, QWidget* parent, ServicesLibrary* library)
    : QWidget(parent), record_(settings), ownLibrary_(library ? nullptr : std::make_unique<MecServicesLibrary>()),
      settings_(library ? *library : *ownLibrary_)
{
    setObjectName(QStringLiteral("TSet_SS"));
    setGeometry(Left, Top, Width, Height);
    // Each card request of the reading is a step of its progress box, so
    // that a cancel stops before the next one.
    settings_.setGate([this] { return !run_ || run_->nextStep(); });
    buildControls();
    setTexts();
    applySkin();
    // Everything starts disabled and every Apply button off; the forwarding tab is shown first.
    disableAll();
    showTab(Tab::Forwarding);
}

TSet_SS::~TSet_SS()
{
    // The window told about the progress box may be going too.
    loadingBusy_ = nullptr;
    run_.reset();
}

void TSet_SS::buildControls()
{
    ImageForm = makeWidget<TYbBackImage>(this, "ImageForm", {0, 0, Width, Height});
    TitleImage = makeWidget<TYbBackImage>(this, "TitleImage", {0, 0, Width, 32});

    SSCFBtn = makeWidget<TImButton>(this, "SSCFBtn", {kLeft, kTabTop, kTabWidth, kTabHeight});
    SSCBBtn = makeWidget<TImButton>(this, "SSCBBtn", {kLeft + kTabWidth + 8, kTabTop, kTabWidth, kTabHeight});
    SSCLIPBtn = makeWidget<TImButton>(this, "SSCLIPBtn", {kLeft + 2 * (kTabWidth + 8), kTabTop, kTabWidth, kTabHeight});

    static constexpr const char* boxNames[S::ReasonCount] = {"CheckBox_CFU", "CheckBox_CFB", "CheckBox_CFNRY",
                                                             "CheckBox_CFNRC"};
    static constexpr const char* editNames[S::ReasonCount] = {"Edit_CFU", "Edit_CFB", "Edit_CFNRY", "Edit_CFNRC"};
    // A number of digits, a '+' in front for an international one.
    const QRegularExpression digits(QStringLiteral("\\+?[0-9]*"));
    for (int reason = 0; reason < S::ReasonCount; ++reason) {
        const int top = kFirstRow + reason * kRowStep;
        auto* box = makeWidget<QCheckBox>(this, boxNames[reason], {kLeft, top, 230, kRowHeight});
        auto* label = makeWidget<QLabel>(this, "Label_Number", {kLeft + 240, top, 70, kRowHeight});
        auto* edit = makeWidget<QLineEdit>(this, editNames[reason], {kLeft + 315, top, 170, kRowHeight});
        // MaxNumberLength bounds what can be typed. A number longer than a command carries is
        // still refused at Apply by numberTooLong.
        edit->setMaxLength(MaxNumberLength);
        edit->setValidator(new QRegularExpressionValidator(digits, edit));
        forwardingBoxes[static_cast<std::size_t>(reason)] = box;
        numberLabels[static_cast<std::size_t>(reason)] = label;
        numberEdits[static_cast<std::size_t>(reason)] = edit;
        // The reason is captured by value, so each box reports its own row.
        connect(box, &QCheckBox::clicked, this, [this, reason] { forwardingBoxClicked(reason); });
        // Editing a number only turns Apply on. Box clicks go through forwardingBoxClicked
        // instead, because there the rules may change other rows.
        connect(edit, &QLineEdit::textEdited, this, [this] { setApplyEnabled(ApplyButton::Forwarding, true); });
    }
    // The named members alias the array entries indexed by the enum, so the first row is
    // Unconditional and the last is NotReachable.
    CheckBox_CFU = forwardingBoxes[S::Unconditional];
    CheckBox_CFB = forwardingBoxes[S::Busy];
    CheckBox_CFNRY = forwardingBoxes[S::NoReply];
    CheckBox_CFNRC = forwardingBoxes[S::NotReachable];
    Edit_CFU = numberEdits[S::Unconditional];
    Edit_CFB = numberEdits[S::Busy];
    Edit_CFNRY = numberEdits[S::NoReply];
    Edit_CFNRC = numberEdits[S::NotReachable];

    static constexpr const char* barringNames[S::FacilityCount] = {"CheckBox_AO", "CheckBox_OI", "CheckBox_OX",
                                                                   "CheckBox_AI", "CheckBox_IR"};
    for (int facility = 0; facility < S::FacilityCount; ++facility) {
        // Barring rows are kRowStep - 6 = 34 pixels apart, so the fifth starts at 92 + 4 × 34 =
        // 228, against 212 for the fourth forwarding row.
        auto* box = makeWidget<QCheckBox>(this, barringNames[facility],
                                          {kLeft, kFirstRow + facility * (kRowStep - 6), 480, kRowHeight});
        barringBoxes[static_cast<std::size_t>(facility)] = box;
        connect(box, &QCheckBox::clicked, this, [this, facility] { barringBoxClicked(facility); });
    }
    CheckBox_AO = barringBoxes[S::AO];
    CheckBox_OI = barringBoxes[S::OI];
    CheckBox_OX = barringBoxes[S::OX];
    CheckBox_AI = barringBoxes[S::AI];
    CheckBox_IR = barringBoxes[S::IR];

    CheckBox_CLIP = makeWidget<QCheckBox>(this, "CheckBox_CLIP", {kLeft, kFirstRow, 480, kRowHeight});
    CheckBox_CCWA = makeWidget<QCheckBox>(this, "CheckBox_CCWA", {kLeft, kFirstRow + kRowStep, 480, kRowHeight});

    // All three Apply buttons share one place; showTab makes only the current tab's button
    // visible.
    const QRect applyPlace(220, kButtonTop, kButtonWidth, kButtonHeight);
    ApplyButtonCF = makeWidget<TImButton>(this, "ApplyButtonCF", applyPlace);
    ApplyButtonCB = makeWidget<TImButton>(this, "ApplyButtonCB", applyPlace);
    ApplyButtonCLIP = makeWidget<TImButton>(this, "ApplyButtonCLIP", applyPlace);
    CancelButton = makeWidget<TImButton>(this, "CancelButton", {220 + kButtonWidth + 20, kButtonTop, kButtonWidth,
                                                                kButtonHeight});

    // Either box of the presentation tab turns on the single presentation Apply.
    connect(CheckBox_CLIP, &QCheckBox::clicked, this, [this] { setApplyEnabled(ApplyButton::Presentation, true); });
    connect(CheckBox_CCWA, &QCheckBox::clicked, this, [this] { setApplyEnabled(ApplyButton::Presentation, true); });
    connect(SSCFBtn, &TImButton::clicked, this, &TSet_SS::SSCFBtnClick);
    connect(SSCBBtn, &TImButton::clicked, this, &TSet_SS::SSCBBtnClick);
    connect(SSCLIPBtn, &TImButton::clicked, this, &TSet_SS::SSCLIPBtnClick);
    connect(ApplyButtonCF, &TImButton::clicked, this, &TSet_SS::ApplyButtonCFClick);
    connect(ApplyButtonCB, &TImButton::clicked, this, &TSet_SS::ApplyButtonCBClick);
    connect(ApplyButtonCLIP, &TImButton::clicked, this, &TSet_SS::ApplyButtonCLIPClick);
    connect(CancelButton, &TImButton::clicked, this, &TSet_SS::CancelButtonClick);
}

void TSet_SS::setTexts()
{
    SSCFBtn->setText(langText("SET_CALL_FORWARDING"));
    SSCBBtn->setText(langText("SET_CALL_BARRING"));
    SSCLIPBtn->setText(langText("SET_SUPPLY_CLIP"));
    static constexpr const char* reasonKeys[S::ReasonCount] = {"SET_SUPPLY_CFU", "SET_SUPPLY_CFB", "SET_SUPPLY_CFNRY",
                                                               "SET_SUPPLY_CFNRC"};
    for (int reason = 0; reason < S::ReasonCount; ++reason) {
        forwardingBoxes[static_cast<std::size_t>(reason)]->setText(langText(reasonKeys[reason]));
        numberLabels[static_cast<std::size_t>(reason)]->setText(langText("SMS_LAB_STR_PoneNumber"));
    }
    static constexpr const char* facilityKeys[S::FacilityCount] = {"SET_CB_AO", "SET_CB_OI", "SET_CB_OX", "SET_CB_AI",
                                                                   "SET_CB_IR"};
    for (int facility = 0; facility < S::FacilityCount; ++facility)
        barringBoxes[static_cast<std::size_t>(facility)]->setText(langText(facilityKeys[facility]));
    CheckBox_CLIP->setText(langText("SET_SUPPLY_CLIP"));
    CheckBox_CCWA->setText(langText("SET_CALL_WAITING"));
    for (TImButton* apply : {ApplyButtonCF, ApplyButtonCB, ApplyButtonCLIP})
        apply->setText(langText("PUB_BTN_STR_APPLY"));
    CancelButton->setText(langText("PUB_CAP_STR_CANCLE"));
}

void TSet_SS::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(ImageForm, "SETSUPPLY.IMAGEFORM");
    applySkinTo(TitleImage, "SETSUPPLY.TITLEIMAGE");
    applySkinTo(SSCFBtn, "SETSUPPLY.SSBUTTON");
    applySkinTo(SSCBBtn, "SETSUPPLY.SSCBBTN");
    applySkinTo(SSCLIPBtn, "SETSUPPLY.SSCLIPBTN");
    applySkinTo(CheckBox_CFU, "SETSUPPLY.CHECKBOX_CFB");
    applySkinTo(CheckBox_CFB, "SETSUPPLY.CHECKBOX_CFB");
    applySkinTo(CheckBox_CFNRY, "SETSUPPLY.CHECKBOX_CFB");
    applySkinTo(CheckBox_CFNRC, "SETSUPPLY.CHECKBOX_CFB");
    applySkinTo(CheckBox_AO, "SETSUPPLY.CHECKBOX_AO");
    applySkinTo(CheckBox_OI, "SETSUPPLY.CHECKBOX_OI");
    applySkinTo(CheckBox_OX, "SETSUPPLY.CHECKBOX_OX");
    applySkinTo(CheckBox_AI, "SETSUPPLY.CHECKBOX_AI");
    applySkinTo(CheckBox_IR, "SETSUPPLY.CHECKBOX_IR");
    applySkinTo(CheckBox_CLIP, "SETSUPPLY.CHECKBOX_CLIP");
    applySkinTo(CheckBox_CCWA, "SETSUPPLY.CHECKBOX_CCWA");
    applySkinTo(ApplyButtonCF, "SETSUPPLY.APPLYBUTTONCF");
    applySkinTo(ApplyButtonCB, "SETSUPPLY.APPLYBUTTONCB");
    applySkinTo(ApplyButtonCLIP, "SETSUPPLY.APPLYBUTTONCLIP");
    applySkinTo(CancelButton, "SETSUPPLY.BTCANCEL");
}

void TSet_SS::setLoadingHost(QWidget* owner, std::function<void(bool)> busy)
{
    loadingOwner_ = owner;
    loadingBusy_ = std::move(busy);
}

// ---------------------------------------------------------------- card

void TSet_SS::CardStateChanged(int state)
{
    // cardState_ is kept so that a barring password answered later can check that the card is
    // still Ready.
    cardState_ = state;
    if (state == Ready) {
        // The choice the user applied last, again for this SIM.
        settings_.sendCallerPresentation(record_.record().callerIdMode);
        return;
    }
    // Work is stopped before the settings are reset. Then every control is disabled, and a visible
    // page gives way to the security page.
    stopWork();
    settings_.reset();
    disableAll();
    if (isVisible()) {
        hide();
        if (openSecurityPage_)
            openSecurityPage_();
    }
}

void TSet_SS::disableAll()
{
    for (QCheckBox* box : forwardingBoxes)
        box->setEnabled(false);
    for (QLineEdit* edit : numberEdits)
        edit->setEnabled(false);
    for (QCheckBox* box : barringBoxes)
        box->setEnabled(false);
    CheckBox_CLIP->setEnabled(false);
    CheckBox_CCWA->setEnabled(false);
    // Clearing applyWanted_ turns all three Apply buttons off through updateApplyHold.
    applyWanted_ = {};
    updateApplyHold();
}

bool TSet_SS::event(QEvent* event)
{
    // Only WindowMessage events are handled here. Every one of them is consumed, but only the call
    // and data states change anything.
    WindowMessage* message = WindowMessage::from(event);
    if (!message)
        return QWidget::event(event);
    // Any non-zero wParam means a call is going on. A data state holds Apply only while
    // connectionInTransition says the connection is changing.
    if (message->message() == wm::WM_CALL_STATE)
        setBusy(true, static_cast<int>(message->wParam()));
    else if (message->message() == wm::WM_DATA_STATE)
        setBusy(false, static_cast<int>(message->wParam()));
    return true;
}

void TSet_SS::setBusy(bool call, int value)
{
    if (call)
        callBusy_ = value != 0;
    else
        dataBusy_ = connectionInTransition(value);
    updateApplyHold();
}

bool TSet_SS::applyHeld() const
{
    return callBusy_ || dataBusy_;
}

void TSet_SS::updateApplyHold()
{
    const std::array<TImButton*, 3> buttons = {ApplyButtonCF, ApplyButtonCB, ApplyButtonCLIP};
    for (std::size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setEnabled(applyWanted_[i] && !applyHeld() && !applying_);
}

void TSet_SS::setApplyEnabled(ApplyButton which, bool enabled)
{
    applyWanted_[static_cast<std::size_t>(which)] = enabled;
    updateApplyHold();
}

// ---------------------------------------------------------------- tabs

void TSet_SS::showTab(Tab tab)
{
    // Each tab's controls are shown or hidden as a set, and then the tab is redrawn from the
    // stored settings, so returning to a tab drops edits that were not applied.
    tab_ = tab;
    const bool forwarding = tab == Tab::Forwarding;
    const bool barring = tab == Tab::Barring;
    const bool presentation = tab == Tab::Presentation;
    for (int reason = 0; reason < S::ReasonCount; ++reason) {
        forwardingBoxes[static_cast<std::size_t>(reason)]->setVisible(forwarding);
        numberEdits[static_cast<std::size_t>(reason)]->setVisible(forwarding);
        numberLabels[static_cast<std::size_t>(reason)]->setVisible(forwarding);
    }
    ApplyButtonCF->setVisible(forwarding);
    for (QCheckBox* box : barringBoxes)
        box->setVisible(barring);
    ApplyButtonCB->setVisible(barring);
    CheckBox_CLIP->setVisible(presentation);
    CheckBox_CCWA->setVisible(presentation);
    ApplyButtonCLIP->setVisible(presentation);
    updateTabButtons();
    if (forwarding)
        showForwarding();
    else if (barring)
        showBarring();
    else
        showPresentation();
}

// The tab shown has its button off; an apply holds them all.
void TSet_SS::updateTabButtons()
{
    SSCFBtn->setEnabled(tab_ != Tab::Forwarding && !applying_);
    SSCBBtn->setEnabled(tab_ != Tab::Barring && !applying_);
    SSCLIPBtn->setEnabled(tab_ != Tab::Presentation && !applying_);
}

void TSet_SS::SSCFBtnClick()
{
    showTab(Tab::Forwarding);
}

void TSet_SS::SSCBBtnClick()
{
    showTab(Tab::Barring);
}

void TSet_SS::SSCLIPBtnClick()
{
    showTab(Tab::Presentation);
}

// ---------------------------------------------------------------- forwarding

namespace {
servicerules::ReasonViews viewsOf(const std::array<QCheckBox*, S::ReasonCount>& boxes,
                                  const std::array<QLineEdit*, S::ReasonCount>& edits)
{
    // Takes a snapshot of each row's check, enabled flag and number as plain values for the rules;
    // drawViews writes the result back, enabled flags included.
    servicerules::ReasonViews views;
    for (std::size_t i = 0; i < views.size(); ++i)
        views[i] = {boxes[i]->isChecked(), boxes[i]->isEnabled(), edits[i]->text()};
    return views;
}

void drawViews(const servicerules::ReasonViews& views, const std::array<QCheckBox*, S::ReasonCount>& boxes,
               const std::array<QLineEdit*, S::ReasonCount>& edits)
{
    for (std::size_t i = 0; i < views.size(); ++i) {
        boxes[i]->setChecked(views[i].checked);
        boxes[i]->setEnabled(views[i].enabled);
        edits[i]->setText(views[i].number);
        edits[i]->setEnabled(views[i].enabled);
    }
}
} // namespace

void TSet_SS::showForwarding()
{
    // The rows are drawn from what was read, and Apply stays off until something changes.
    drawViews(servicerules::storedForwarding(settings_), forwardingBoxes, numberEdits);
    setApplyEnabled(ApplyButton::Forwarding, false);
}

void TSet_SS::forwardingBoxClicked(int reason)
{
    servicerules::ReasonViews views = viewsOf(forwardingBoxes, numberEdits);
    // The rules may change other rows too, so all four rows are redrawn, not only the clicked one.
    servicerules::forwardingClicked(reason, views, settings_);
    drawViews(views, forwardingBoxes, numberEdits);
    setApplyEnabled(ApplyButton::Forwarding, true);
}

void TSet_SS::ApplyButtonCFClick()
{
    // A press during a call, a connection change or a running apply does nothing.
    if (applyHeld() || applying_)
        return;
    S::ForwardingRequests requests;
    for (std::size_t i = 0; i < requests.size(); ++i)
        requests[i] = {forwardingBoxes[i]->isChecked(), numberEdits[i]->text()};
    // Both checks run before anything is disabled, so a refused request leaves the rows editable.
    if (!S::numbersComplete(requests)) {
        ShowMessage(this, langText("SET_SUPPLY_INPUT_CFNO"), MsgIcon::Information);
        return;
    }
    // A number the command cannot carry whole is not sent cut: the calls
    // would go to someone else.
    if (S::numberTooLong(requests)) {
        ShowMessage(this, langText("SET_SUPPLY_CFNO_TOOLONG"), MsgIcon::Information);
        return;
    }
    // The rows stay disabled through the apply; showForwarding at its end redraws them, enabled
    // flags included.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        forwardingBoxes[i]->setEnabled(false);
        numberEdits[i]->setEnabled(false);
    }
    startApplying();
    // applyForwarding returns false without calling this completion when nothing changed, so the
    // page ends that apply itself below.
    const bool changed = settings_.applyForwarding(requests, [this] {
        endApplying();
        ShowMessage(this,
                    langText(settings_.forwardingResult() ? "SET_MSG_STR_SETINGSUCCESS" : "SET_MSG_STR_SETINGFAILTRYAGAIN"),
                    MsgIcon::Information);
        // A reason that could not be read back is read at the next showing.
        if (settings_.forwardingReadMask() != 0)
            settings_.setLoaded(false);
        showForwarding();
    });
    if (!changed) {
        endApplying();
        showForwarding();
    }
}

// ---------------------------------------------------------------- barring

namespace {
servicerules::FacilityViews viewsOf(const std::array<QCheckBox*, S::FacilityCount>& boxes)
{
    servicerules::FacilityViews views;
    for (std::size_t i = 0; i < views.size(); ++i)
        views[i] = {boxes[i]->isChecked(), boxes[i]->isEnabled()};
    return views;
}

void drawViews(const servicerules::FacilityViews& views, const std::array<QCheckBox*, S::FacilityCount>& boxes)
{
    for (std::size_t i = 0; i < views.size(); ++i) {
        boxes[i]->setChecked(views[i].checked);
        boxes[i]->setEnabled(views[i].enabled);
    }
}

} // namespace

void TSet_SS::showBarring()
{
    drawViews(servicerules::storedBarring(settings_), barringBoxes);
    setApplyEnabled(ApplyButton::Barring, false);
}

void TSet_SS::barringBoxClicked(int facility)
{
    servicerules::FacilityViews views = viewsOf(barringBoxes);
    servicerules::barringClicked(facility, views, settings_);
    drawViews(views, barringBoxes);
    setApplyEnabled(ApplyButton::Barring, true);
}

void TSet_SS::askPassword(std::function<void(const QString&)> then)
{
    if (askPassword_) {
        // A set askPassword_ answers at once, so then runs before this method returns.
        then(askPassword_());
        return;
    }
    // Asked without waiting in a loop of its own: the page goes on when
    // the user answers, and nothing comes when the user cancels.
    auto* dialog = new QInputDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(langText("SET_CALL_BARRING"));
    dialog->setLabelText(langText("SET_CB_PASSWORD"));
    dialog->setTextEchoMode(QLineEdit::Password);
    connect(dialog, &QInputDialog::textValueSelected, this, [then = std::move(then)](const QString& password) {
        then(password);
    });
    // passwordDialog_ points at the open dialog; WA_DeleteOnClose frees it once it closes.
    passwordDialog_ = dialog;
    dialog->open();
}

void TSet_SS::ApplyButtonCBClick()
{
    if (applyHeld() || applying_)
        return;
    S::BarringRequests requests;
    for (std::size_t i = 0; i < requests.size(); ++i)
        requests[i] = barringBoxes[i]->isChecked();
    // If nothing changed, the tab is redrawn and no password is asked.
    if (settings_.changedFacilities(requests) == 0) {
        showBarring();
        return;
    }
    // The network takes no barring change without the barring password.
    askPassword([this, requests](const QString& password) { applyBarringWith(requests, password); });
}

void TSet_SS::applyBarringWith(const S::BarringRequests& requests, const QString& password)
{
    // The page may have been left, or the card gone, while the user typed.
    if (password.isEmpty() || !isVisible() || cardState_ != Ready || applying_ || reading())
        return;
    // The format is checked before any box is disabled, so a badly formed password leaves the tab
    // as it was.
    if (!at::isBarringPassword(password.toStdString())) {
        ShowMessage(this, langText("SET_CB_PASSWORD_FORMAT"), MsgIcon::Information);
        return;
    }
    for (QCheckBox* box : barringBoxes)
        box->setEnabled(false);
    startApplying();
    // False means nothing changed after all; no completion will come, so the apply ends here.
    if (!settings_.applyBarring(requests, password, [this] { barringApplied(); })) {
        endApplying();
        showBarring();
    }
}

void TSet_SS::barringApplied()
{
    endApplying();
    ShowMessage(this,
                langText(settings_.barringResult() ? "SET_MSG_STR_SETINGSUCCESS" : "SET_MSG_STR_SETINGFAILTRYAGAIN"),
                MsgIcon::Information);
    // A facility still in the read mask marks the page as not loaded, so it is read again at the
    // next showing.
    if (settings_.barringReadMask() != 0)
        settings_.setLoaded(false);
    showBarring();
}

// ---------------------------------------------------------------- presentation and waiting

void TSet_SS::showPresentation()
{
    CheckBox_CLIP->setChecked(settings_.callerShown());
    CheckBox_CCWA->setChecked(settings_.waitingOn());
    setApplyEnabled(ApplyButton::Presentation, false);
}

void TSet_SS::ApplyButtonCLIPClick()
{
    // Only from the presentation tab, and never while the hold or another apply is in force.
    if (tab_ != Tab::Presentation || applyHeld() || applying_)
        return;
    // presentationFailed_ is reset for each apply; a failure in either step sets it and suppresses
    // the final success message.
    presentationFailed_ = false;
    startApplying();
    // The choices as the user left them when pressing Apply.
    applyCallerChoice(CheckBox_CLIP->isChecked(), CheckBox_CCWA->isChecked());
}

void TSet_SS::applyCallerChoice(bool shown, bool waiting)
{
    // A disabled or unchanged box skips the caller step, but the waiting step always follows, so
    // one Apply sends at most two requests, one after the other. For example, with CLIP unchanged
    // and waiting switched on, only the waiting request goes out.
    if (!CheckBox_CLIP->isEnabled() || shown == settings_.callerShown()) {
        applyWaitingChoice(waiting);
        return;
    }
    settings_.applyCallerPresentation(shown, [this, shown, waiting](MecCode code) {
        if (code != 0) {
            presentationFailed_ = true;
            ShowMessage(this, langText("SET_SUPPLY_CLIP_DEFEAT"), MsgIcon::Information);
        } else {
            // Kept only once the card took it: it is sent again at every Ready.
            record_.record().callerIdMode = shown ? 1 : 0;
            record_.save();
        }
        applyWaitingChoice(waiting);
    });
}

void TSet_SS::applyWaitingChoice(bool waiting)
{
    const auto finish = [this] {
        endApplying();
        if (!presentationFailed_)
            ShowMessage(this, langText("SET_MSG_STR_SETINGSUCCESS"), MsgIcon::Information);
        showPresentation();
    };
    // The same test for waiting; when it is skipped, finish runs at once and ends the apply.
    if (!CheckBox_CCWA->isEnabled() || waiting == settings_.waitingOn()) {
        finish();
        return;
    }
    // finish runs after a success and after a failure alike, so the apply ends and the tab is
    // redrawn from settings_ either way.
    settings_.applyCallWaiting(waiting, [this, finish](MecCode code) {
        if (code != 0) {
            presentationFailed_ = true;
            ShowMessage(this, langText("SET_CALL_WAITING_DEFEAT"), MsgIcon::Information);
        }
        finish();
    });
}

void TSet_SS::CancelButtonClick()
{
    // Cancel sends nothing; it hides the page and opens the security page if an opener was set.
    hide();
    if (openSecurityPage_)
        openSecurityPage_();
}
