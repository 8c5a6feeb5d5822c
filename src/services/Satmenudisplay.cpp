/*
 * Shows the SIM toolkit's menus in a list, turns the user's picks into toolkit calls, and reacts
 * to the card's records that StkMessage routes in. A choice, Back or Exit calls Wait, which locks
 * the list and buttons and starts a timer. An incoming menu, or that timer's tick, calls Ready,
 * which unlocks them again. The main menu is stored once per card and the sub-menu on each
 * arrival, and level_ picks which one the list and the Select button use. Card-state changes bump
 * cardEpoch_ so that late answers for an earlier card are ignored, and the SMS-sending box keeps
 * the main window disabled until it is closed.
 */
#include "services/Satmenudisplay.h"

#include "app/Ui_messagebox.h"
#include "business/CardClient.h"
#include "business/CardState.h"
#include "business/TBL_Stk.h"
#include "config/ResStringManager.h"
#include "device/MecCodes.h"
#include "platform/WindowMessage.h"
#include "services/SatMenuHost.h"
#include "services/Ui_affixationfrm.h"
#include "services/Ui_getinput.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/MakeWidget.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"

#include <QLabel>
#include <QListWidget>
#include <QTimer>

#include <algorithm>

namespace {

// Right of the column of the USSD and toolkit buttons.
constexpr int kLeft = TAffixationfrm::PanelLeft + 30;
// The content column starts 30 px right of the left panel and leaves a 30 px margin at the right
// edge of the 760 px page.
constexpr int kContentWidth = TSatMenuDisplayForm::Width - kLeft - 30;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 26;

// Reads a fixed-size record field as UTF-8, stopping at the first NUL or after size bytes,
// whichever comes first, so a field filled to the brim without a terminator is still read within
// bounds.
QString fieldText(const char* field, std::size_t size)
{
    return QString::fromUtf8(field, static_cast<int>(qstrnlen(field, size)));
}

}  // namespace

TSatMenuDisplayForm::TSatMenuDisplayForm(SatMenuHost& host, QWidget* parent) : QWidget(parent), host_(host)
{
    setObjectName(QStringLiteral("TSatMenuDisplayForm"));
    setGeometry(0, 0, Width, Height);
    design::fillBackground(*this);

    ImageBK = makeWidget<TYbBackImage>(this, "ImageBK", {0, 0, TAffixationfrm::PanelLeft, Height});
    buttonUssdBTN = makeImButton(this, "buttonUssdBTN", TAffixationfrm::UssdButtonPlace);
    buttonUssdBTN->setText(QStringLiteral("USSD"));
    buttonStkBTN = makeImButton(this, "buttonStkBTN", TAffixationfrm::StkButtonPlace);
    buttonStkBTN->setText(QStringLiteral("STK"));

    SatMenuLabel = new QLabel(this);
    SatMenuLabel->setObjectName(QStringLiteral("SatMenuLabel"));
    SatMenuLabel->setGeometry(kLeft, 20, kContentWidth, 22);
    SatMenuDisplayListBox = new QListWidget(this);
    SatMenuDisplayListBox->setObjectName(QStringLiteral("SatMenuDisplayListBox"));
    // The list starts at y 46 and is 416 - 46 - 26 - 28 = 316 px tall, ending 28 px above the
    // button row.
    SatMenuDisplayListBox->setGeometry(kLeft, 46, kContentWidth, Height - 46 - kButtonHeight - 28);

    // The action buttons sit at y 416 - 26 - 14 = 376 and are spaced 100 px apart: 90 px wide plus
    // a 10 px gap.
    const int row = Height - kButtonHeight - 14;
    SatMenuDisplay_OkButton = makeImButton(this, "SatMenuDisplay_OkButton", {kLeft, row, kButtonWidth, kButtonHeight});
    SatMenuDisplay_OkButton->setText(langText("SET_BTN_STR_SELECT"));
    SatMenuDisplay_BackButton =
        makeImButton(this, "SatMenuDisplay_BackButton", {kLeft + kButtonWidth + 10, row, kButtonWidth, kButtonHeight});
    SatMenuDisplay_BackButton->setText(langText("PUB_BTN_STR_NO_BACK"));
    SatMenuDisplay_BackEndButton = makeImButton(this, "SatMenuDisplay_BackEndButton",
                                                {kLeft + 2 * (kButtonWidth + 10), row, kButtonWidth, kButtonHeight});
    SatMenuDisplay_BackEndButton->setText(langText("STK_LAB_STR_Exit"));

    SatMenuDisplayListBoxTimer = new QTimer(this);
    SatMenuDisplayListBoxTimer->setObjectName(QStringLiteral("SatMenuDisplayListBoxTimer"));
    SatMenuDisplayListBoxTimer->setInterval(ListTimerMs);
    SMSSending = new QTimer(this);
    SMSSending->setObjectName(QStringLiteral("SMSSending"));
    SMSSending->setInterval(SendingTimerMs);

    connect(buttonStkBTN, &TImButton::clicked, this, &TSatMenuDisplayForm::buttonStkBTNClick);
    connect(buttonUssdBTN, &TImButton::clicked, this, &TSatMenuDisplayForm::buttonUssdBTNClick);
    connect(SatMenuDisplay_OkButton, &TImButton::clicked, this, &TSatMenuDisplayForm::SatMenuDisplay_OkButtonClick);
    // A double-click on an entry acts as the Select button, so both paths share the row check in
    // SatMenuDisplay_OkButtonClick.
    connect(SatMenuDisplayListBox, &QListWidget::itemDoubleClicked, this,
            &TSatMenuDisplayForm::SatMenuDisplay_OkButtonClick);
    connect(SatMenuDisplay_BackButton, &TImButton::clicked, this, &TSatMenuDisplayForm::SatMenuDisplay_BackButtonClick);
    connect(SatMenuDisplay_BackEndButton, &TImButton::clicked, this,
            &TSatMenuDisplayForm::SatMenuDisplay_BackEndButtonClick);
    connect(SatMenuDisplayListBoxTimer, &QTimer::timeout, this, &TSatMenuDisplayForm::SatMenuDisplayListBoxTimerTick);
    connect(SMSSending, &QTimer::timeout, this, &TSatMenuDisplayForm::SMSSendingTick);
    applySkin();
}

TSatMenuDisplayForm::~TSatMenuDisplayForm()
{
    // A sending box still up goes with the page, and the main window with
    // it must not stay disabled.
    closeSendingBox();
}

void TSatMenuDisplayForm::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(buttonStkBTN, "SETMENUDISPLAY.BTSTK");
    applySkinTo(buttonUssdBTN, "SETMENUDISPLAY.BTUSSD");
    applySkinTo(SatMenuDisplay_BackButton, "SETMENUDISPLAY.BTBACK");
    applySkinTo(SatMenuDisplay_BackEndButton, "SETMENUDISPLAY.BTBACKEND");
    applySkinTo(SatMenuDisplay_OkButton, "SETMENUDISPLAY.BTOK");
    applySkinTo(SatMenuLabel, "SETMENUDISPLAY.SATMENULABEL");
    // The column is the USSD/STK page's own.
    applySkinTo(ImageBK, "AFFIXATION.LEFTIMAGE");
}

void TSatMenuDisplayForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    host_.setMainCaption(QStringLiteral("STK"));
}

// ---------------------------------------------------------------- waiting

void TSatMenuDisplayForm::Wait()
{
    // Locks the list and the three action buttons while a choice is on its way to the card; the
    // list timer then calls Ready after ListTimerMs if no menu arrives first.
    SatMenuDisplayListBox->setEnabled(false);
    SatMenuDisplay_OkButton->setEnabled(false);
    SatMenuDisplay_BackButton->setEnabled(false);
    SatMenuDisplay_BackEndButton->setEnabled(false);
    // Without a toolkit nothing is coming: no point in waiting to be ready.
    if (unavailable_)
        SatMenuDisplayListBoxTimer->stop();
    else
        SatMenuDisplayListBoxTimer->start();
}

void TSatMenuDisplayForm::Ready()
{
    // The STK button is disabled when the card is offline or has no toolkit, and then Ready falls
    // back to Wait instead of unlocking. With unavailable_ set, that Wait also stops the timer, so
    // the page stays locked without retrying.
    if (!buttonStkBTN->isEnabled()) {
        Wait();
        return;
    }
    SatMenuDisplayListBox->setEnabled(true);
    SatMenuDisplay_OkButton->setEnabled(true);
    // Back and Exit apply only inside a sub-menu; at level 0 both stay disabled.
    SatMenuDisplay_BackButton->setEnabled(level_ == 1);
    SatMenuDisplay_BackEndButton->setEnabled(level_ == 1);
    SatMenuDisplayListBoxTimer->stop();
}

void TSatMenuDisplayForm::SatMenuDisplayListBoxTimerTick()
{
    // No answer within 3 seconds of a choice: the user may act again.
    Ready();
}

// ---------------------------------------------------------------- opening

void TSatMenuDisplayForm::setServiceButtonsEnabled(bool enabled)
{
    buttonStkBTN->setEnabled(enabled);
    buttonUssdBTN->setEnabled(enabled);
    host_.setContainerButtonsEnabled(enabled);
}

void TSatMenuDisplayForm::buttonStkBTNClick()
{
    buttonStkBTN->setEnabled(true);
    buttonUssdBTN->setEnabled(true);
    SatMenuDisplayListBox->clear();
    // At level 1 the stored sub-menu is relisted with no card request; otherwise the list stays
    // empty until the main-menu record arrives through StkMessage.
    if (level_ == 1) {
        listMenu(subMenu_);
    } else {
        // The menu itself comes as a message; the answer only tells
        // whether there is a toolkit at all.
        stkSetMainMenu(this, [this, card = cardEpoch_](MecCode code) {
            // The epoch captured at the request makes an answer that comes after a card-state
            // change do nothing; only NotSupported is acted on.
            if (card == cardEpoch_ && code == mec::NotSupported)
                toolkitUnavailable();
        });
    }
    show();
    Ready();
}

void TSatMenuDisplayForm::toolkitUnavailable()
{
    // The card has no toolkit: said once, and nothing to wait for.
    unavailable_ = true;
    buttonStkBTN->setEnabled(false);
    SatMenuLabel->setText(langText("STK_MSG_STR_Unavailable"));
    Ready();
}

void TSatMenuDisplayForm::buttonUssdBTNClick()
{
    host_.showUssdPage();
}

// ---------------------------------------------------------------- menus

TSatMenuDisplayForm::Menu TSatMenuDisplayForm::menuOf(const MEC_STK_RECORD& record)
{
    Menu menu;
    // At most 20 entries are taken whatever itemCount says, and items and ids are pushed in pairs
    // so that row i maps to ids[i]. With itemCount 25, only rows 0 to 19 exist.
    const std::uint32_t count = std::min<std::uint32_t>(record.itemCount, 20);
    for (std::uint32_t i = 0; i < count; ++i) {
        menu.items.push_back(fieldText(record.items[i], sizeof record.items[i]));
        menu.ids.push_back(record.itemIds[i]);
    }
    menu.title = fieldText(record.title, sizeof record.title);
    return menu;
}

void TSatMenuDisplayForm::listMenu(const Menu& menu)
{
    SatMenuDisplayListBox->clear();
    for (const QString& item : menu.items)
        SatMenuDisplayListBox->addItem(item);
    SatMenuLabel->setText(menu.title);
}

void TSatMenuDisplayForm::StkMessage(unsigned message, const MEC_STK_RECORD* record)
{
    if (!record)
        return;
    switch (message) {
    case wm::DevStkMainMenu:
    case wm::DevStkMainMenu2:
        MainMenu(*record);
        break;
    case wm::DevStkSubMenu:
        SubMenu(*record);
        break;
    case wm::DevStkDisplayText:
        DisplayText(*record);
        break;
    case wm::DevStkSmsState:
        SmsState(*record);
        break;
    case wm::DevStkInputText:
        InputText(*record);
        break;
    default:
        break;
    }
}

void TSatMenuDisplayForm::MainMenu(const MEC_STK_RECORD& record)
{
    // The first main menu is kept until the card goes.
    if (mainMenu_.items.empty())
        mainMenu_ = menuOf(record);
    // Even when a stored main menu exists, the list is refilled from it and the level reset to 0,
    // so a main-menu record leaves any sub-menu.
    listMenu(mainMenu_);
    level_ = 0;
    Ready();
}

void TSatMenuDisplayForm::SubMenu(const MEC_STK_RECORD& record)
{
    subMenu_ = menuOf(record);
    listMenu(subMenu_);
    level_ = 1;
    Ready();
}

void TSatMenuDisplayForm::SatMenuDisplay_OkButtonClick()
{
    // currentRow is -1 with nothing selected, and the row is checked against the ids of the menu
    // for level_, so an empty or stale list sends nothing and does not call Wait.
    const int row = SatMenuDisplayListBox->currentRow();
    const Menu& menu = level_ == 0 ? mainMenu_ : subMenu_;
    if (row < 0 || row >= static_cast<int>(menu.ids.size()))
        return;
    const std::uint32_t id = menu.ids[static_cast<std::size_t>(row)];
    if (level_ == 0)
        stkSelectMainMenu(this, id);
    else
        stkSelectSubMenu(this, id);
    Wait();
}

void TSatMenuDisplayForm::SatMenuDisplay_BackButtonClick()
{
    // Back passes 1 and Exit passes 0 to stkMenuBack; either way the page waits for the card's
    // next record or the timer.
    stkMenuBack(this, 1);
    Wait();
}

void TSatMenuDisplayForm::SatMenuDisplay_BackEndButtonClick()
{
    stkMenuBack(this, 0);
    Wait();
}

// ---------------------------------------------------------------- requests

void TSatMenuDisplayForm::closeSendingBox()
{
    // Returns at once when no box is up, so the destructor and every card request may call it
    // unconditionally.
    if (!sendingBox_)
        return;
    sendingBox_->close();
    delete sendingBox_;
    sendingBox_ = nullptr;
    // The main window, disabled by SmsState while the box shows, is enabled again only here.
    host_.setMainWindowEnabled(true);
}

void TSatMenuDisplayForm::DisplayText(const MEC_STK_RECORD& record)
{
    closeSendingBox();
    const QString text = fieldText(record.text, sizeof record.text);
    // A record with displayKind 2 is asked as a question with confirm and back; any other kind is
    // shown as an information box that calls Ready when dismissed.
    if (record.displayKind == 2) {
        Ask(this, text, MsgIcon::QuestionBack, [this, card = cardEpoch_](bool confirmed) {
            // The answer is for the card that asked; the page owns the box.
            if (card != cardEpoch_)
                return;
            if (confirmed) {
                stkConfirmDisplayText(this);
                Wait();
            } else {
                SatMenuDisplay_BackButtonClick();
            }
            Ready();
        });
        return;
    }
    // The page is the box's owner: the box is not told about once the page went.
    ShowMessage(this, text, MsgIcon::Information, [this] { Ready(); });
}

void TSatMenuDisplayForm::SmsState(const MEC_STK_RECORD& record)
{
    closeSendingBox();
    const QString text = fieldText(record.text, sizeof record.text);
    // An empty text ends the sending state. The page is enabled and locked by Wait, and it is
    // unlocked again at once only at level 1; at level 0 it stays locked until a menu arrives or
    // the list timer calls Ready.
    if (text.isEmpty()) {
        setEnabled(true);
        Wait();
        if (level_ == 1)
            Ready();
        return;
    }
    // A non-empty text opens a modeless box with its OK button hidden. closeSendingBox removes it
    // on the next card record, when the SMSSending timer fires, or in the destructor.
    sendingBox_ = createBox(this, MsgIcon::Information, MsgButtonMode::MSG_NONE_MODAL);
    sendingBox_->setText(text);
    sendingBox_->OkImButton->hide();
    sendingBox_->show();
    host_.setMainWindowEnabled(false);
    SMSSending->start();
    Wait();
}

void TSatMenuDisplayForm::SMSSendingTick()
{
    closeSendingBox();
    SMSSending->stop();
}

void TSatMenuDisplayForm::InputText(const MEC_STK_RECORD& record)
{
    // inputKind_ is remembered, but the completion uses the kind captured below, so a later
    // InputText cannot change how this answer is sent.
    inputKind_ = static_cast<int>(record.inputKind);
    // The dialog goes with the page; the answer is sent from here, so that
    // it reaches the card after the dialog has closed.
    auto* dialog = new TgetInput(inputKind_, fieldText(record.prompt, sizeof record.prompt),
                                 static_cast<int>(record.minLength), static_cast<int>(record.maxLength), this);
    // WA_DeleteOnClose frees the dialog once it closes; as its parent, the page deletes one still
    // open when the page goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->ask([this, kind = static_cast<std::uint32_t>(inputKind_)](const TgetInput::Answer& answer) {
        if (answer.cancelled)
            stkMenuBack(this, 1);
        else
            stkInputText(this, kind, answer.text.toUtf8().toStdString());
        Wait();
    });
}

// ---------------------------------------------------------------- card

void TSatMenuDisplayForm::CardStateChanged(int state)
{
    // The epoch is bumped before anything else, so completions captured earlier, such as the
    // NotSupported check and the DisplayText question, return without acting.
    ++cardEpoch_;
    switch (state) {
    case CardState::NotDetected:
    case CardState::PinCancelled:
        // The choices not yet sent have no card to go to.
        cardClient().cancelFor(this);
        SatMenuLabel->clear();
        SatMenuDisplayListBox->clear();
        level_ = 0;
        // Emptying mainMenu_ lets MainMenu store the next card's main menu afresh instead of
        // keeping this one.
        mainMenu_ = Menu{};
        break;
    case CardState::Offline:
        setServiceButtonsEnabled(false);
        Wait();
        break;
    case CardState::Ready:
        // Another card may have a toolkit: it is asked again when opened.
        unavailable_ = false;
        setServiceButtonsEnabled(true);
        this->Ready();
        break;
    default:
        break;
    }
}
