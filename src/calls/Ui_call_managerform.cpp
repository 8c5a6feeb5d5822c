// The call window: its controls, texts and timers, the main window's call
// messages passed to the situation machine, and what the machine asks of a
// window. Drawing is in _show.cpp, the keypad in _keypad.cpp, the volume
// bars in _audio.cpp.

#include "calls/Ui_call_managerform.h"

#include "app/Ui_messagebox.h"
#include "business/CardState.h"
#include "business/TBL_base.h"
#include "calls/CallLog.h"
#include "calls/Ui_callhangupmsgdfm.h"
#include "calls/Ui_crform.h"
#include "config/ResStringManager.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSlider>

namespace {

// Creates a child of parent, so Qt deletes it with the window. The object name comes from Latin-1
// text.
template <class W>
W* make(QWidget* parent, const char* name, const QRect& place)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    return widget;
}

// A millisecond tick that starts above zero, like the system's uptime.
std::uint32_t processTicks()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    // The clock starts on the first call, so ticks begin at 1. The cast to 32 bits wraps after
    // about 49.7 days, which StarKey's unsigned difference tolerates.
    return static_cast<std::uint32_t>(clock.elapsed()) + 1;
}

void enlarge(QWidget* widget, int points, bool bold)
{
    QFont font = widget->font();
    // The size grows from the widget's current font: a 9-point font with 3 added becomes 12.
    font.setPointSize(font.pointSize() + points);
    font.setBold(bold);
    widget->setFont(font);
}

// The left column: state, number, suffix, hold line, time, audio.
constexpr int kLeft = 40;
constexpr int kColumnWidth = 330;
// The keypad: three columns of 56 x 32 buttons, Delete beside them.
constexpr int kPadLeft = 440;
constexpr int kPadTop = 64;
constexpr int kKeyWidth = 56;
constexpr int kKeyHeight = 32;
constexpr int kKeyStepX = 70;
constexpr int kKeyStepY = 42;
constexpr int kBigButtonWidth = 84;
// Below the four key rows: 64 + 4 × 42 + 8 = 240, so Dial and Hangup sit 240 pixels down.
constexpr int kBigButtonTop = kPadTop + 4 * kKeyStepY + 8;

} // namespace

// Delegates with a reference to the library, then keeps the library alive. The object the pointer
// owns does not move, so the references taken during delegation stay valid.
TCall_managerform::TCall_managerform(std::unique_ptr<CallLibrary> library, CallWindowHost* host, QWidget* parent)
    : TCall_managerform(*library, host, parent)
{
    ownedLibrary_ = std::move(library);
}

// Members are built in declaration order. sender_ reads machine_.dialString(), so machine_ must be
// declared before sender_. The window is handed to machine_ and volumes_ before any control
// exists, so their constructors must not reach the window's controls.
TCall_managerform::TCall_managerform(CallLibrary& library, CallWindowHost* host, QWidget* parent, CallState start)
    : QWidget(parent)
    , library_(library)
    , host_(host)
    , machine_(library, static_cast<CallHost&>(*this), std::move(start))
    , volumes_(library, static_cast<CallHost&>(*this))
    , sender_(machine_.dialString(), library, static_cast<DtmfSuffixDisplay&>(*this))
    , star_(QApplication::doubleClickInterval())
    , ticks_(processTicks)
    , now_([] { return QDateTime::currentDateTime(); })
{
    setObjectName(QStringLiteral("TCall_managerform"));
    setGeometry(0, 0, Width, Height);
    design::fillBackground(*this);
    buildControls();
    buildKeypad();
    buildTimers();
    applySkin();
    setTexts();

    // The change callback is set before the first volume step. The bars are drawn once after
    // atCreation because it does not report through onChange.
    volumes_.onChange([this] { showVolumes(); });
    volumes_.atCreation();
    showVolumes();
    // The starting situation is drawn last, once every control exists.
    drawSituation(machine_.CallSituationNow());
}

TCall_managerform::~TCall_managerform() = default;

void TCall_managerform::buildControls()
{
    TitleImage = make<TImage>(this, "TitleImage", {20, 12, 16, 32});
    TitleLabel = make<QLabel>(this, "TitleLabel", {44, 16, 400, 24});
    enlarge(TitleLabel, 1, true);
    CallStateLabel = make<QLabel>(this, "CallStateLabel", {kLeft, 64, kColumnWidth, 28});
    enlarge(CallStateLabel, 3, true);

    Memo1 = make<QLineEdit>(this, "Memo1", {kLeft, 100, kColumnWidth, 32});
    enlarge(Memo1, 4, false);
    Memo1->setMaxLength(NumberFieldLimit);
    // Only what the key filter lets through reaches the field: no input
    // method, no menu, nothing dropped or pasted in.
    Memo1->setAttribute(Qt::WA_InputMethodEnabled, false);
    Memo1->setContextMenuPolicy(Qt::NoContextMenu);
    Memo1->setDragEnabled(false);
    Memo1->setAcceptDrops(false);
    Memo1->installEventFilter(this);

    // The call list takes the number field's place and starts hidden.
    CallListView = make<QListWidget>(this, "CallListView", {kLeft, 100, kColumnWidth, 80});
    CallListView->setSelectionMode(QAbstractItemView::SingleSelection);
    CallListView->setContextMenuPolicy(Qt::CustomContextMenu);
    CallListView->hide();
    CallListMenu = new QMenu(this);
    CallListMenu->setObjectName(QStringLiteral("CallListMenu"));
    HangupSel = CallListMenu->addAction(QString());
    HangupSel->setObjectName(QStringLiteral("HangupSel"));
    HoldItemSel = CallListMenu->addAction(QString());
    HoldItemSel->setObjectName(QStringLiteral("HoldItemSel"));
    connect(CallListView, &QListWidget::itemClicked, this, [this] { CallListViewClick(); });
    // The menu opens only over an item. That item is made current first, so the menu's actions
    // find it as the current item.
    connect(CallListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QListWidgetItem* item = CallListView->itemAt(at);
        if (!item)
            return;
        CallListView->setCurrentItem(item);
        CallListMenu->popup(CallListView->viewport()->mapToGlobal(at));
    });
    connect(HangupSel, &QAction::triggered, this, &TCall_managerform::HangupSelClick);
    connect(HoldItemSel, &QAction::triggered, this, &TCall_managerform::HoldItemSelClick);

    SpicalDTMF = make<QLabel>(this, "SpicalDTMF", {kLeft, 140, kColumnWidth, 20});
    HoldCallLable = make<QLabel>(this, "HoldCallLable", {kLeft, 190, kColumnWidth, 20});
    CallTimeLabel = make<QLabel>(this, "CallTimeLabel", {kLeft, 214, kColumnWidth, 20});
    CallTimeLabel->hide();

    EarphoneTrackBar = make<QSlider>(this, "EarphoneTrackBar", {kLeft, 270, 200, 24});
    EarphoneTrackBar->setOrientation(Qt::Horizontal);
    // Six positions, 0 to 5, one for each raw level CallVolumes knows.
    EarphoneTrackBar->setRange(0, CallVolumes::EarphoneMax);
    EarphoneTrackBar->setPageStep(1);
    EarphoneTrackBar->setTickPosition(QSlider::TicksBelow);
    // The bar stays disabled until applyCardEffects enables it.
    EarphoneTrackBar->setEnabled(false);
    EarphoneTrackBar->installEventFilter(this);
    MicrophoneTrackBar = make<QSlider>(this, "MicrophoneTrackBar", {kLeft, 300, 200, 24});
    MicrophoneTrackBar->setOrientation(Qt::Horizontal);
    MicrophoneTrackBar->setRange(0, CallVolumes::MicrophoneMax);
    MicrophoneTrackBar->setPageStep(1);
    MicrophoneTrackBar->setEnabled(false);
    MicrophoneTrackBar->hide();
    MicrophoneTrackBar->installEventFilter(this);

    MuteCheckBox = make<QCheckBox>(this, "MuteCheckBox", {260, 272, 20, 20});
    MuteCheckBox->setEnabled(false);
    connect(MuteCheckBox, &QCheckBox::clicked, this, &TCall_managerform::MuteCheckBoxClick);
    Label1 = make<QLabel>(this, "Label1", {282, 272, 80, 20});
}

void TCall_managerform::buildKeypad()
{
    const auto key = [this](const QString& name, const QString& caption, int column, int row) {
        auto* button = make<TImButton>(this, name.toLatin1().constData(),
                                       {kPadLeft + column * kKeyStepX, kPadTop + row * kKeyStepY, kKeyWidth, kKeyHeight});
        button->setText(caption);
        // Keys take no focus, so clicking one leaves focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    for (int digit = 0; digit <= 9; ++digit) {
        // Grid slots 0 to 11 are read row by row. Digit 1 takes slot 0 (column 0, row 0), 9 takes
        // slot 8 (column 2, row 2), and 0 takes slot 10 (column 1, row 3), between star and hash.
        const int place = digit == 0 ? 10 : digit - 1;  // 1 2 3 / 4 5 6 / 7 8 9 / * 0 #
        const QString caption = QString::number(digit);
        ImButton[static_cast<std::size_t>(digit)] =
            key(QStringLiteral("ImButton") + caption, caption, place % 3, place / 3);
        connect(ImButton[static_cast<std::size_t>(digit)], &TImButton::clicked, this,
                [this, digit] { keypadClick(QChar(u'0' + digit)); });
    }
    ImButtonStar = key(QStringLiteral("ImButtonStar"), QStringLiteral("*"), 0, 3);
    connect(ImButtonStar, &TImButton::clicked, this, &TCall_managerform::ImButtonStarClick);
    ImButtonHash = key(QStringLiteral("ImButtonHash"), QStringLiteral("#"), 2, 3);
    connect(ImButtonHash, &TImButton::clicked, this, [this] { keypadClick(QChar(u'#')); });
    // Delete sits in a fourth column at x = 440 + 3 × 70 = 650, level with the first row. It types
    // BackspaceCharacter through the same keypad path.
    ImButtonDelete = key(QStringLiteral("ImButtonDelete"), QStringLiteral("\u2190"), 3, 0);
    connect(ImButtonDelete, &TImButton::clicked, this, [this] { keypadClick(QChar(BackspaceCharacter)); });

    ImButtonDial = make<TImButton>(this, "ImButtonDial", {kPadLeft, kBigButtonTop, kBigButtonWidth, kKeyHeight});
    ImButtonDial->setEnabled(false);  // until the card is known
    connect(ImButtonDial, &TImButton::clicked, this, &TCall_managerform::DialAction);
    ImButtonHangup = make<TImButton>(this, "ImButtonHangup",
                                     {kPadLeft + kBigButtonWidth + 28, kBigButtonTop, kBigButtonWidth, kKeyHeight});
    connect(ImButtonHangup, &TImButton::clicked, this, &TCall_managerform::HangupAction);
}

void TCall_managerform::buildTimers()
{
    CallTimer.setInterval(CallTimerMs);
    connect(&CallTimer, &QTimer::timeout, this, &TCall_managerform::CallTimerTimer);
    Delay.setInterval(DelayMs);
    Delay.setSingleShot(true);
    connect(&Delay, &QTimer::timeout, this, &TCall_managerform::DelayTimer);
    // The three star stages share the double-click interval that StarKey measures presses against,
    // so a stage's character is typed one interval after its last press.
    for (QTimer* timer : {&StarSingleClkTimer, &StartSecondTimer, &StartThirdTimer}) {
        timer->setSingleShot(true);
        timer->setInterval(star_.interval());
    }
    connect(&StarSingleClkTimer, &QTimer::timeout, this, &TCall_managerform::StarSingleClkTimerTimer);
    connect(&StartSecondTimer, &QTimer::timeout, this, &TCall_managerform::StartSecondTimerTimer);
    connect(&StartThirdTimer, &QTimer::timeout, this, &TCall_managerform::StartThirdTimerTimer);
    OnlinePause.setSingleShot(true);
    // This interval is only a default: CardStateChanged starts the timer with the pause the
    // machine asked for.
    OnlinePause.setInterval(CallSituationMachine::OnlinePauseMs);
    connect(&OnlinePause, &QTimer::timeout, this, &TCall_managerform::OnlinePauseTimer);
}

void TCall_managerform::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(TitleImage, "CALLMANAGER.TITLEIMAGE");
    applySkinTo(CallStateLabel, "CALLMANAGER.CALLSTATELABEL");
    applySkinTo(HoldCallLable, "CALLMANAGER.HOLDCALLLABLE");
    applySkinTo(SpicalDTMF, "CALLMANAGER.SPICALDTMF");
    applySkinTo(MuteCheckBox, "CALLMANAGER.MUTECHECKBOX");
    applySkinTo(Memo1, "CALLMANAGER.MEMO1");
    // The skin paints the number field dark; its text is light, or the
    // number cannot be read.
    QPalette field = Memo1->palette();
    field.setColor(QPalette::Text, Qt::white);
    Memo1->setPalette(field);
    static constexpr std::array<const char*, 10> DigitSections{
        "CALLMANAGER.IMBUTTON0", "CALLMANAGER.IMBUTTON1", "CALLMANAGER.IMBUTTON2", "CALLMANAGER.IMBUTTON3",
        "CALLMANAGER.IMBUTTON4", "CALLMANAGER.IMBUTTON5", "CALLMANAGER.IMBUTTON6", "CALLMANAGER.IMBUTTON7",
        "CALLMANAGER.IMBUTTON8", "CALLMANAGER.IMBUTTON9"};
    // ImButton and DigitSections share the digit as index, so button 0 gets the IMBUTTON0 section.
    for (std::size_t digit = 0; digit < DigitSections.size(); ++digit)
        applySkinTo(ImButton[digit], DigitSections[digit]);
    applySkinTo(ImButtonStar, "CALLMANAGER.IMBUTTONSTAR");
    applySkinTo(ImButtonHash, "CALLMANAGER.IMBUTTONHASH");
    applySkinTo(ImButtonDelete, "CALLMANAGER.IMBUTTONDELETE");
    applySkinTo(ImButtonDial, "CALLMANAGER.IMBUTTONDIAL");
    applySkinTo(ImButtonHangup, "CALLMANAGER.IMBUTTONHANGUP");
}

void TCall_managerform::setTexts()
{
    setWindowTitle(langText("Main_Calls_BTN_STR"));
    TitleLabel->setText(langText("CALL_LAB_STR_VOICECONNECTION"));
    HangupSel->setText(langText("CALL_MSG_STR_HANGUP"));
    HoldItemSel->setText(langText("CALL_MSG_STR_HOLD"));
    // The skin draws these two as pictures only: their words are told on
    // hovering and to screen readers.
    for (const auto& [button, key] : {std::pair{ImButtonDial, "CALLRECORDS_BTN_STR_CRDial"},
                                      std::pair{ImButtonHangup, "CALL_MSG_STR_HANGUP"}}) {
        button->setToolTip(langText(key));
        button->setAccessibleName(langText(key));
    }
    Label1->setText(QStringLiteral("Mute  "));
}

void TCall_managerform::setCallRecords(TCrForm* records)
{
    records_ = records;
}

void TCall_managerform::setTickSource(std::function<std::uint32_t()> ticks)
{
    ticks_ = std::move(ticks);
    // The base is taken from the new source's first reading.
    tickBase_ = ticks_();
}

// --- the main window's messages and the buttons ------------------------------

void TCall_managerform::IncomingCall(const QString& number) { machine_.IncomingCall(number); }
// Like IncomingCall above, each of these hands its message straight to the machine.
void TCall_managerform::DialResult(int outcome) { machine_.DialResult(outcome); }
void TCall_managerform::CallReleased() { machine_.CallReleased(); }
void TCall_managerform::CallAnswered() { machine_.CallAnswered(); }
void TCall_managerform::AllCallsIdle() { machine_.AllCallsIdle(); }
void TCall_managerform::IncomingEnded() { machine_.IncomingEnded(); }
void TCall_managerform::DialNumber(const QString& number) { machine_.DialNumber(number); }

void TCall_managerform::DialAction()
{
    // Focus moves to the number field before the machine handles the press.
    focusNumberField();
    machine_.DialAction();
}

void TCall_managerform::HangupAction()
{
    // Focus is moved only while the top-level window is visible; the hang-up goes ahead either
    // way.
    if (window()->isVisible())
        focusNumberField();
    machine_.HangupAction();
}

void TCall_managerform::CardStateChanged(int cardState)
{
    // A pause for an online card is void once the card moved on. The card
    // goes on from online at once (no SIM, PIN, ready), so the emergency
    // numbers are read then unless it went away: they are what may be
    // dialled without a SIM or before the PIN.
    const bool settlingCut = settling_.has_value();
    OnlinePause.stop();
    settling_.reset();
    // Suppose a pause is running when the card reports its next state: the online step settles
    // first, then the new state is handled. A pause cut by NotDetected or Offline is dropped
    // without settling.
    if (settlingCut && cardState != NotDetected && cardState != Offline)
        machine_.OnlineSettled();
    const CardStateEffects effects = machine_.CardStateChanged(cardState);
    // A positive pause defers every effect until OnlinePause fires. The effects wait in settling_,
    // and a card state arriving first replaces them.
    if (effects.pauseMs > 0) {
        settling_ = effects;
        OnlinePause.start(effects.pauseMs);
        return;
    }
    applyCardEffects(effects);
}

void TCall_managerform::OnlinePauseTimer()
{
    OnlinePause.stop();
    // A timeout with nothing settling, because CardStateChanged already cut it, does nothing.
    if (!settling_)
        return;
    const CardStateEffects effects = *settling_;
    // settling_ is cleared before OnlineSettled runs, so the same effects cannot be applied twice.
    settling_.reset();
    machine_.OnlineSettled();
    applyCardEffects(effects);
}

void TCall_managerform::applyCardEffects(const CardStateEffects& effects)
{
    // The mute box is set only when the card's mute answer arrives, possibly to unknown.
    if (effects.volumeSetup)
        volumes_.setupOnReady([this](std::optional<bool> muted) { setMuteBox(muted); });
    if (effects.readEarphoneLevel)
        volumes_.readEarphoneFromCard();
    // Draws the bars from memory now; later card answers redraw them through onChange.
    showVolumes();
    // An unset optional leaves the button or bar as it is.
    if (effects.dialButton)
        ImButtonDial->setEnabled(*effects.dialButton);
    if (effects.earphoneBar)
        EarphoneTrackBar->setEnabled(*effects.earphoneBar);
}

int TCall_managerform::mainCardState() const
{
    // Without a main window, the machine's own card state is used.
    return host_ ? host_->cardState() : machine_.cardState();
}

// --- what the machine asks of the window ----------------------------------------

QString TCall_managerform::text(const char* key) const
{
    return langText(key);
}

void TCall_managerform::warn(const char* key, int icon)
{
    ShowMessage(this, langText(key), icon);
}

void TCall_managerform::ask(const QString& question, std::function<void(bool)> answered)
{
    // The window owns the machine: a question that outlives it is not answered.
    Ask(this, question, MsgIcon::Question, std::move(answered));
}

void TCall_managerform::choose(const QStringList& items, std::function<void(int)> chosen)
{
    // The machine asks for no second choice while one is open.
    auto* dialog = new TCallHangupMsgDfm(items, this);
    // choice_ names the open dialog so choiceDialog() can report it.
    choice_ = dialog;
    // Told once, however often the dialog is finished.
    connect(
        dialog, &QDialog::finished, this,
        [this, dialog, chosen = std::move(chosen)] {
            // Cleared only while it still names this dialog, so a newer dialog's pointer survives.
            if (choice_ == dialog)
                choice_ = nullptr;
            // deleteLater defers the deletion past this slot, so chosenIndex below still reads a
            // live dialog.
            dialog->deleteLater();
            if (chosen)
                chosen(dialog->chosenIndex());
        },
        Qt::SingleShotConnection);
    dialog->start();
}

TCallHangupMsgDfm* TCall_managerform::choiceDialog() const
{
    return choice_;
}

void TCall_managerform::showNoEarphoneBox()
{
    // While earphoneBox_ is set, a further request opens no second box.
    if (earphoneBox_)
        return;
    earphoneBox_ = createBox(this, MsgIcon::Warning, MsgButtonMode::MSG_BUTTON_NOMODAL);
    earphoneBox_->setAttribute(Qt::WA_DeleteOnClose);
    earphoneBox_->setText(langText("CALL_MSG_STR_EARPHONEUNINSERTED"));
    TMessageBoxForm* box = earphoneBox_;
    // The box's close notice closes it, and WA_DeleteOnClose then deletes it.
    connect(box, &TMessageBoxForm::closeNotice, box, &QWidget::close);
    box->show();
}

TMessageBoxForm* TCall_managerform::earphoneBox() const
{
    return earphoneBox_;
}

void TCall_managerform::stopRinging()
{
    if (host_)
        host_->stopRinging();
}

void TCall_managerform::showIncomingCall(const QString& caller, bool repeated)
{
    if (host_)
        host_->showIncomingCall(caller, repeated);
}

void TCall_managerform::showMissedCall()
{
    if (host_)
        host_->showMissedCall();
}

void TCall_managerform::showCallsPage()
{
    if (host_)
        host_->showCallsPage();
    // The window shows and raises itself after the host switches page. Raising applies only while
    // it is a child of the panel.
    show();
    if (parentWidget())
        raise();  // above the other pages of the main panel
    // The caret goes to the end of the number without selecting it.
    Memo1->end(false);
    repaint();
}

void TCall_managerform::openCallRecords()
{
    if (host_)
        host_->openCallRecords();
}

void TCall_managerform::saveCallRecord(std::uint8_t kind, const QDateTime& start, const QString& number)
{
    // A call that ends before setCallRecords is only logged, not stored.
    if (!records_) {
        qCWarning(callsLog) << "call of kind" << kind << "with" << number << "not recorded: no call records yet";
        return;
    }
    records_->AddCallRecord(kind, start, number);
}

QString TCall_managerform::contactName(const QString& number)
{
    TBL_base* business = businessRoot();
    // With no business root the name is empty. The number crosses as a std::string both ways.
    return business ? QString::fromStdString(contactNameOf(business->pb(), number.toStdString())) : QString();
}

int TCall_managerform::dataState() const
{
    // Without a main window this is 0, disconnected.
    return host_ ? host_->dataState() : 0;
}

QString TCall_managerform::numberFieldText() const
{
    return Memo1->text();
}

void TCall_managerform::setNumberFieldText(const QString& number)
{
    Memo1->setText(number);
    // Setting the text moves the caret. end(false) puts it after the last character with nothing
    // selected, as showDialled promises.
    Memo1->end(false);
}

void TCall_managerform::saveEarphoneForDialling()
{
    volumes_.saveForDialling();
    // The bars are redrawn at once from memory; the card's answers redraw them again through
    // onChange.
    showVolumes();
}

void TCall_managerform::restoreEarphoneLevel()
{
    volumes_.restoreEarphone();
    showVolumes();
}

void TCall_managerform::showSuffixRest(const QString& rest)
{
    SpicalDTMF->setText(rest);
}

void TCall_managerform::showDialled(const QString& dialled)
{
    setNumberFieldText(dialled);
}
