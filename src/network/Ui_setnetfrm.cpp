/*
 * Builds the network settings page and keeps its radio groups in step with a NetworkChoice, which
 * holds the stored and chosen values and reaches the card. The constructor creates the choice over
 * the given device or one the page owns, builds and skins the controls, then creates the operator
 * dialog sharing that same choice. Card state changes, call, data and USSD messages and the menu
 * button enable or rest the groups. Clicks record the item into the choice and ask it whether
 * Apply may be pressed. Apply hands the choice two callbacks: one that starts the band pause and
 * later resumes the apply, and one that shows the outcome and can open the operator dialog.
 */
#include "network/Ui_setnetfrm.h"

#include "app/Ui_messagebox.h"
#include "business/CardState.h"
#include "config/AllConfig.h"
#include "config/ResStringManager.h"
#include "network/Ui_manualsetfrm.h"
#include "platform/WindowMessage.h"
#include "skin/FaceManager.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/MakeWidget.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimer>

#include <initializer_list>

namespace {
constexpr int kGroupLeft = 40;
constexpr int kGroupWidth = 480;
constexpr int kGroupHeight = 56;
constexpr int kItemWidth = 150;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;

// Each item gets the id of its position, so the id a click delivers goes straight to the choice,
// and a value from the choice checks the item by id. For example, the third item (id 2) sits at x
// = 16 + 2 × 150 = 316 and is 140 wide.
QButtonGroup* makeItems(QGroupBox* group, std::initializer_list<const char*> names)
{
    auto* buttons = new QButtonGroup(group);
    int index = 0;
    for (const char* name : names) {
        auto* item = makeWidget<QRadioButton>(group, name, {16 + index * kItemWidth, 24, kItemWidth - 10, 22});
        buttons->addButton(item, index++);
    }
    return buttons;
}

// Relies on the ids 0, 1, 2… that makeItems gave, so the keys must come in item order and must not
// outnumber the items.
void setItemTexts(QButtonGroup* buttons, std::initializer_list<const char*> keys)
{
    int index = 0;
    for (const char* key : keys)
        buttons->button(index++)->setText(langText(key));
}

// Checks the item, or none for an item outside the group.
void checkItem(QButtonGroup* buttons, int item)
{
    if (QAbstractButton* button = buttons->button(item)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group will not let its checked button be unchecked, so exclusivity is lifted
    // while every item is cleared and then restored. A value of -1 thus shows the group with
    // nothing checked.
    buttons->setExclusive(false);
    for (QAbstractButton* button : buttons->buttons())
        button->setChecked(false);
    buttons->setExclusive(true);
}

// Runs inside the member initialiser list and fills ownDevice_ only when no device is given. This
// works because ownDevice_ is declared before choice_, so it already exists here.
NetworkSelectDevice* deviceOrNew(NetworkSelectDevice* given, std::unique_ptr<NetworkSelectDevice>& own)
{
    if (given)
        return given;
    own = std::make_unique<MecNetworkSelect>();
    return own.get();
}
} // namespace

TSet_netform::TSet_netform(AllConfig& record, ManualSetHost* host, QWidget* parent, NetworkSelectDevice* device)
    : QWidget(parent), choice_(record, *deviceOrNew(device, ownDevice_))
{
    setObjectName(QStringLiteral("TSet_netform"));
    setGeometry(Left, Top, Width, Height);
    bandPauseTimer_ = new QTimer(this);
    bandPauseTimer_->setSingleShot(true);
    bandPauseTimer_->setInterval(BandPauseMs);
    connect(bandPauseTimer_, &QTimer::timeout, this, &TSet_netform::bandPauseTick);
    buildControls();
    setTexts();
    applySkin();
    // The dialog gets the same NetworkChoice the page uses, so a registration made in it is seen
    // by the page.
    Manual_Set = new TManual_Set(choice_, host, this);
    Manual_Set->setPageChanged([this] { manualDialogChanged(); });
    // Everything rests until CardStateChanged reports a ready card.
    setGroupsEnabled(false);
    ApplyButton->setEnabled(false);
}

// The operator dialog goes first: its completions are dropped with it, and
// the page's device goes after.
TSet_netform::~TSet_netform()
{
    // Member destructors run before QWidget deletes its children, so without this delete the
    // dialog, which holds a reference to choice_, would outlive choice_ and the owned device.
    delete Manual_Set;
}

void TSet_netform::buildControls()
{
    ImageForm = makeWidget<TYbBackImage>(this, "ImageForm", {0, 0, Width, Height});
    ImageTitle = makeWidget<TYbBackImage>(this, "ImageTitle", {0, 0, Width, 32});

    RadioGroup_NetOpt = makeWidget<QGroupBox>(this, "RadioGroup_NetOpt", {kGroupLeft, 56, kGroupWidth, kGroupHeight});
    netOptButtons_ = makeItems(RadioGroup_NetOpt, {"RadioGroup_NetOpt_Auto", "RadioGroup_NetOpt_Manual"});
    RadioGroup_Auto = makeWidget<QGroupBox>(this, "RadioGroup_Auto", {kGroupLeft, 128, kGroupWidth, kGroupHeight});
    autoButtons_ = makeItems(RadioGroup_Auto, {"RadioGroup_Auto_Automatic", "RadioGroup_Auto_WcdmaOnly",
                                               "RadioGroup_Auto_GsmOnly"});
    // The band is hidden in this layout: it only follows the card.
    RadioGroup_BandSle = makeWidget<QGroupBox>(this, "RadioGroup_BandSle", {kGroupLeft, 200, kGroupWidth, kGroupHeight});
    bandButtons_ = makeItems(RadioGroup_BandSle, {"RadioGroup_BandSle_Home", "RadioGroup_BandSle_Roaming"});
    RadioGroup_BandSle->hide();
    // This sits where the hidden band group sits. showAutomaticPart hides it again on every
    // redraw.
    ManualSelectBtn = makeWidget<TImButton>(this, "ManualSelectBtn", {kGroupLeft, 200, 120, kButtonHeight});
    ManualSelectBtn->hide();

    ApplyButton = makeWidget<TImButton>(this, "ApplyButton", {220, 270, kButtonWidth, kButtonHeight});
    CancelButton = makeWidget<TImButton>(this, "CancelButton", {220 + kButtonWidth + 20, 270, kButtonWidth, kButtonHeight});

    // idClicked delivers the position id from makeItems, which is the value the choice expects.
    connect(netOptButtons_, &QButtonGroup::idClicked, this, &TSet_netform::RadioGroup_NetOptClick);
    connect(autoButtons_, &QButtonGroup::idClicked, this, &TSet_netform::RadioGroup_AutoClick);
    connect(bandButtons_, &QButtonGroup::idClicked, this, &TSet_netform::RadioGroup_BandSleClick);
    connect(ManualSelectBtn, &TImButton::clicked, this, &TSet_netform::ManualSelectBtnClick);
    connect(ApplyButton, &TImButton::clicked, this, &TSet_netform::ApplyButtonClick);
    connect(CancelButton, &TImButton::clicked, this, &TSet_netform::CancelButtonClick);
}

void TSet_netform::setTexts()
{
    RadioGroup_NetOpt->setTitle(langText("SET_RDG_STR_NETOPTION"));
    setItemTexts(netOptButtons_, {"SET_RDG_STR_NETOPTION_AUTO", "SET_RDG_STR_NETOPTION_MANUAL"});
    RadioGroup_Auto->setTitle(langText("SET_RDG_STR_AUTOOPTIONNET"));
    setItemTexts(autoButtons_, {"SET_RDG_STR_AUTOOPTIONNET_AUTOMATIC", "SET_RDG_STR_AUTOOPTIONNET_WCDMAONLY",
                                "SET_RDG_STR_AUTOOPTIONNET_GSMONLY"});
    RadioGroup_BandSle->setTitle(langText("SET_MSG_STR_BANDSETTING"));
    setItemTexts(bandButtons_, {"SET_MSG_STR_GNETWORK", "SET_MSG_STR_ROMINGNETWORK"});
    ManualSelectBtn->setText(langText("SET_BTN_STR_MANUAL"));
    ApplyButton->setText(langText("PUB_BTN_STR_APPLY"));
    CancelButton->setText(langText("PUB_CAP_STR_CANCLE"));
}

void TSet_netform::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(ImageForm, "SETNET.BKIMAGE");
    applySkinTo(ImageTitle, "SETNET.TITLEIMAGE");
    applySkinTo(RadioGroup_NetOpt, "SETNET.RADIOGROUP_NETOPT");
    applySkinTo(RadioGroup_Auto, "SETNET.RADIOGROUP_AUTO");
    applySkinTo(RadioGroup_BandSle, "SETNET.RADIOGROUP_BANDSLE");
    applySkinTo(ManualSelectBtn, "SETNET.BTMANUAL");
    applySkinTo(ApplyButton, "SETNET.BTAPPLY");
    applySkinTo(CancelButton, "SETNET.BTCANCEL");
}

void TSet_netform::setCaptionSetter(std::function<void(const QString&)> setter)
{
    setCaption_ = std::move(setter);
}

void TSet_netform::setCancelHandler(std::function<void()> handler)
{
    cancel_ = std::move(handler);
}

int TSet_netform::checkedNetOpt() const
{
    return netOptButtons_->checkedId();
}

int TSet_netform::checkedAuto() const
{
    return autoButtons_->checkedId();
}

int TSet_netform::checkedBand() const
{
    return bandButtons_->checkedId();
}

// ---------------------------------------------------------------- card

void TSet_netform::setGroupsEnabled(bool enabled)
{
    // Enabling does not show the hidden band group or the hidden button; they only become usable
    // if shown.
    for (QWidget* control : std::initializer_list<QWidget*>{RadioGroup_NetOpt, RadioGroup_Auto, ManualSelectBtn,
                                                            RadioGroup_BandSle})
        control->setEnabled(enabled);
}

void TSet_netform::CardStateChanged(int state)
{
    // The state is recorded before the check, so a later FormShow or MenuButtonPressed sees it.
    choice_.setCardState(state);
    if (state != Ready) {
        setGroupsEnabled(false);
        ApplyButton->setEnabled(false);
        return;
    }
    // A call or connection that is still busy keeps the groups resting.
    setGroupsEnabled(choice_.controlsFree());
    // The read is asynchronous. When it completes, the groups are redrawn from what the card
    // reported.
    choice_.readCard([this] { showChoice(); });
}

void TSet_netform::MenuButtonPressed()
{
    // Only a data connection is checked here, through a static query. When the card is neither
    // free of it nor Ready, the groups keep their state. Apply and the band group are left alone.
    if (NetworkChoice::dataConnectionBusy()) {
        RadioGroup_NetOpt->setEnabled(false);
        RadioGroup_Auto->setEnabled(false);
        ManualSelectBtn->setEnabled(false);
    } else if (choice_.cardState() == Ready) {
        RadioGroup_NetOpt->setEnabled(true);
        RadioGroup_Auto->setEnabled(true);
        ManualSelectBtn->setEnabled(true);
    }
}

void TSet_netform::FactoryReset(std::function<void(bool)> done)
{
    choice_.factoryReset([this, done = std::move(done)](bool reset) {
        // Apply rests only when the card accepted the reset. A refusal leaves it as it was, and
        // done hears the result either way.
        if (reset)
            ApplyButton->setEnabled(false);
        if (done)
            done(reset);
    });
}

bool TSet_netform::event(QEvent* event)
{
    WindowMessage* message = WindowMessage::from(event);
    // Every window message is consumed, including ones not handled; other events go to QWidget.
    if (!message)
        return QWidget::event(event);
    switch (message->message()) {
    case wm::WM_CALL_STATE:
        // A nonzero wParam means the call, or the connection, is busy.
        setBusy(true, message->wParam() != 0);
        break;
    case wm::WM_DATA_STATE:
        setBusy(false, message->wParam() != 0);
        break;
    case wm::WM_USSD_FREE:
        // When a call or connection still holds, the page stays resting. Otherwise groups and
        // Apply are enabled.
        if (choice_.controlsFree()) {
            setGroupsEnabled(true);
            ApplyButton->setEnabled(true);
        }
        break;
    default:
        break;
    }
    return true;
}

void TSet_netform::setBusy(bool call, bool busy)
{
    // Apply's state is saved only on the step from free to busy, so a second busy source cannot
    // overwrite it with the disabled state. Trace: Apply on, call starts, saved true and rested.
    // Data starts, not free, saved stays true. Call ends, still not free. Data ends, free, Apply
    // back on.
    const bool wasFree = choice_.controlsFree();
    if (call)
        choice_.setCallBusy(busy);
    else
        choice_.setDataBusy(busy);
    if (busy) {
        // Apply rests with the groups: it would change the network under
        // the call or the connection.
        if (wasFree)
            applyBeforeBusy_ = ApplyButton->isEnabled();
        setGroupsEnabled(false);
        ApplyButton->setEnabled(false);
    } else if (choice_.controlsFree()) {
        setGroupsEnabled(true);
        ApplyButton->setEnabled(applyBeforeBusy_);
    }
}

// ---------------------------------------------------------------- page

void TSet_netform::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Runs on every showing, so each visit starts from the stored values.
    FormShow();
}

void TSet_netform::FormShow()
{
    if (setCaption_)
        setCaption_(langText("SET_BTN_STR_NETSETING"));
    // Choices not applied are dropped here. The band starts from the band last applied rather than
    // a stored one.
    const int selection = choice_.storedSelection();
    choice_.chooseSelection(selection);
    choice_.chooseAutomatic(choice_.storedAutomatic());
    choice_.chooseBand(choice_.bandApplied());
    showChoice();
    // With manual stored, a Ready card enables Apply so it can reopen the operator dialog, an
    // Offline card disables it, and any other state leaves it as it was. Automatic always starts
    // with Apply resting.
    if (selection == NetworkChoice::Manual) {
        if (choice_.cardState() == Ready)
            ApplyButton->setEnabled(true);
        else if (choice_.cardState() == Offline)
            ApplyButton->setEnabled(false);
    } else {
        ApplyButton->setEnabled(false);
    }
    // A resting selection group overrides everything above.
    if (!RadioGroup_NetOpt->isEnabled())
        ApplyButton->setEnabled(false);
}

void TSet_netform::showChoice()
{
    checkItem(netOptButtons_, choice_.selectionChosen());
    checkItem(autoButtons_, choice_.automaticChosen());
    checkItem(bandButtons_, choice_.bandChosen());
    // Any value but Manual, including none, shows the automatic part.
    showAutomaticPart(choice_.selectionChosen() != NetworkChoice::Manual);
}

void TSet_netform::showAutomaticPart(bool automatic)
{
    RadioGroup_Auto->setVisible(automatic);
    // The button to the operator dialog is not part of this layout; Apply
    // opens the dialog.
    ManualSelectBtn->hide();
}

void TSet_netform::RadioGroup_NetOptClick(int item)
{
    choice_.chooseSelection(item);
    showAutomaticPart(item == NetworkChoice::Automatic);
    ApplyButton->setEnabled(choice_.applyAfterSelectionClick());
}

void TSet_netform::RadioGroup_AutoClick(int item)
{
    choice_.chooseAutomatic(item);
    ApplyButton->setEnabled(choice_.applyAfterAutomaticClick());
}

void TSet_netform::RadioGroup_BandSleClick(int item)
{
    choice_.chooseBand(item);
    ApplyButton->setEnabled(choice_.applyAfterBandClick());
}

void TSet_netform::ApplyButtonClick()
{
    // Apply rests until the card answered: a second press would send the
    // same commands again behind the first.
    const bool started = choice_.apply([this](std::function<void()> goOn) { startBandPause(std::move(goOn)); },
                                       [this](const NetworkChoice::ApplyOutcome& outcome) {
                                           showApplyOutcome(outcome);
                                       });
    // Apply rests only when the apply started and is still under way when apply returns.
    if (started && choice_.applying())
        ApplyButton->setEnabled(false);
}

void TSet_netform::showApplyOutcome(const NetworkChoice::ApplyOutcome& outcome)
{
    // A null key shows no message.
    if (outcome.messageKey)
        ShowMessage(this, langText(outcome.messageKey), MsgIcon::Information);
    // After a failure, the groups are redrawn from the choice's values.
    if (outcome.failed)
        showChoice();
    if (outcome.openManualDialog) {
        // Apply stays enabled here, so the operator dialog can be opened again from it.
        ApplyButton->setEnabled(true);
        openManualDialog();
    } else {
        ApplyButton->setEnabled(false);
    }
}

void TSet_netform::startBandPause(std::function<void()> goOn)
{
    // The page rests while the card re-registers; it is still drawn.
    setEnabled(false);
    afterBandPause_ = std::move(goOn);
    // The timer is single-shot at BandPauseMs (4000 ms), so the continuation runs once.
    bandPauseTimer_->start();
}

void TSet_netform::bandPauseTick()
{
    // A tick with nothing pending does nothing, so a stray or second call is harmless.
    if (!afterBandPause_)
        return;
    // Stopping covers a direct call before the timeout, which would otherwise run the tick again.
    bandPauseTimer_->stop();
    setEnabled(true);
    // The continuation is taken out and cleared before it runs, because a moved-from std::function
    // has an unspecified state. If goOn starts another pause, its new continuation is then kept.
    std::function<void()> goOn = std::move(afterBandPause_);
    afterBandPause_ = nullptr;
    goOn();
}

bool TSet_netform::bandPausing() const
{
    // True from startBandPause until the tick runs the continuation.
    return static_cast<bool>(afterBandPause_);
}

void TSet_netform::ManualSelectBtnClick()
{
    // The button is hidden in this layout, so this path only runs when the click handler is called
    // directly.
    choice_.chooseSelection(NetworkChoice::Manual);
    openManualDialog();
}

void TSet_netform::openManualDialog()
{
    // The choice is marked before the dialog opens, because the dialog's FormShow starts the
    // search at once.
    choice_.markManualStored();
    Manual_Set->FormShow();
}

void TSet_netform::manualDialogChanged()
{
    showChoice();
    ApplyButton->setEnabled(false);
}

void TSet_netform::CancelButtonClick()
{
    // Cancel leaves the chosen values in the choice; the next FormShow resets them to the stored
    // ones.
    hide();
    if (cancel_)
        cancel_();
}
