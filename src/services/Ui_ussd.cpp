/*
 * Runs a USSD dialogue page. The user types a request, Send hands its bytes to TBL_Ussd, and the
 * page redraws its controls from the dialogue's state after sends, cancels, answers and card
 * changes. While the network is awaited, a timer draws a line of stars and, once MaxTicks ticks
 * have passed, cancels the dialogue itself. A refusal that the card reports later comes back
 * through the send callback; a QPointer drops it if the page is gone by then. DrawFromState is the
 * one place that turns a state into enabled controls.
 */
#include "services/Ui_ussd.h"

#include "app/Ui_messagebox.h"
#include "business/CardState.h"
#include "business/TBL_Ussd.h"
#include "config/ResStringManager.h"
#include "skin/FaceManager.h"
#include "widgets/MakeWidget.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QTimer>

#include <array>

namespace {
constexpr int kMargin = 30;
// The fields are centred, with kMargin on each side, so each is Width minus 60 pixels wide.
constexpr int kFieldWidth = Tussdfrm::Width - 2 * kMargin;
constexpr int kButtonHeight = 24;
constexpr int kButtonPadding = 10;
} // namespace

Tussdfrm::Tussdfrm(TBL_Ussd& ussd, QWidget* parent) : QWidget(parent), ussd_(ussd)
{
    setObjectName(QStringLiteral("Tussdfrm"));
    setGeometry(0, 0, Width, Height);
    buildControls();
    applySkin();
    DrawFromState();
}

void Tussdfrm::buildControls()
{
    ImageBK = makeWidget<TYbBackImage>(this, "ImageBK", {0, 0, Width, Height});
    ImageTitle = makeWidget<TYbBackImage>(this, "ImageTitle", {0, 0, Width, 32});
    lblUssdStr = makeWidget<QLabel>(this, "lblUssdStr", {kMargin, 44, kFieldWidth, 20});
    lblUssdStr->setText(langText("USSD_LAB_STR_USSDSTR"));
    USSDStr = makeWidget<QLineEdit>(this, "USSDStr", {kMargin, 66, kFieldWidth, 24});
    // The card takes the request inside quotes with no escape: printable
    // ASCII other than '"' only.
    USSDStr->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ !#-~]*")), USSDStr));
    lblUssdInf = makeWidget<QLabel>(this, "lblUssdInf", {kMargin, 100, kFieldWidth, 20});
    lblUssdInf->setText(langText("USSD_LAB_STR_USSDINF"));
    USSDinf = makeWidget<QPlainTextEdit>(this, "USSDinf", {kMargin, 122, kFieldWidth, 210});
    USSDinf->setReadOnly(true);
    specilfun = makeWidget<QLabel>(this, "specilfun", {kMargin, 340, 300, 20});

    btnSend = makeWidget<TImButton>(this, "btnSend", {0, 350, 80, kButtonHeight});
    btnSend->setText(langText("SMS_BTN_STR_Send"));
    btnCancel = makeWidget<TImButton>(this, "btnCancel", {0, 350, 80, kButtonHeight});
    btnCancel->setText(langText("SMS_BTN_STR_Cancel"));
    fitButtonToText(btnSend, kButtonPadding);
    fitButtonToText(btnCancel, kButtonPadding);
    // The buttons are fitted to their text before they are moved, so the right alignment uses
    // their final widths. Cancel ends kMargin from the right edge, and Send sits 20 pixels to its
    // left.
    btnCancel->move(Width - kMargin - btnCancel->width(), 350);
    btnSend->move(btnCancel->x() - 20 - btnSend->width(), 350);

    USSDTimer = new QTimer(this);
    USSDTimer->setObjectName(QStringLiteral("USSDTimer"));
    USSDTimer->setInterval(TickMs);

    connect(btnSend, &TImButton::clicked, this, &Tussdfrm::btnSendClick);
    connect(btnCancel, &TImButton::clicked, this, &Tussdfrm::btnCancelClick);
    connect(USSDStr, &QLineEdit::textChanged, this, &Tussdfrm::USSDStrChange);
    connect(USSDTimer, &QTimer::timeout, this, &Tussdfrm::USSDTimerTimer);
}

void Tussdfrm::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(btnCancel, "USSD.BTCANCEL");
    applySkinTo(btnSend, "USSD.BTSEND");
    applySkinTo(ImageBK, "USSD.BKIMAGE");
    applySkinTo(ImageTitle, "USSD.TITLEIMAGE");
    applySkinTo(lblUssdInf, "USSD.LBLUSSDINF");
    applySkinTo(lblUssdStr, "USSD.LBLUSSDSTR");
    applySkinTo(specilfun, "USSD.SPECILFUN");
}

void Tussdfrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void Tussdfrm::FormShow()
{
    if (setCaption_)
        setCaption_(QStringLiteral("USSD"));
    DrawFromState();
}

void Tussdfrm::setInputEnabled(bool send, bool cancel)
{
    btnSend->setEnabled(send);
    btnCancel->setEnabled(cancel);
    USSDStr->setEnabled(send);
}

void Tussdfrm::stopTimer()
{
    USSDTimer->stop();
    // Resetting the count and the stars here makes each new wait start its timeout and its
    // progress line from zero.
    ticks_ = 0;
    progress_.clear();
}

void Tussdfrm::DrawFromState()
{
    switch (ussd_.state()) {
    case TBL_Ussd::Unavailable:
        setInputEnabled(false, false);
        // Nothing is waited for without a card: a later cancel would make
        // the dialogue look ready.
        stopTimer();
        break;
    case TBL_Ussd::Ready:
        setInputEnabled(true, false);
        stopTimer();
        USSDStr->clear();
        USSDinf->clear();
        break;
    case TBL_Ussd::WaitingForNetwork:
        // The user may give up waiting: Cancel ends the dialogue.
        setInputEnabled(false, true);
        status_ = langText("USSD_MSG_STR_NETWORKOPERATING");
        // The check stops a redraw during a wait, such as FormShow, from restarting the timer's
        // interval; ticks_ carries on either way.
        if (!USSDTimer->isActive())
            USSDTimer->start();
        break;
    // The typed request is cleared, but the answer in USSDinf stays so it can be read.
    case TBL_Ussd::AnswerShown:
        setInputEnabled(true, true);
        stopTimer();
        USSDStr->clear();
        status_.clear();
        break;
    // Any other state leaves the controls as they are.
    default:
        break;
    }
}

void Tussdfrm::USSDStrChange()
{
    // Text pasted past MaxInputLength is cut back. The setText below fires textChanged again, but
    // the text is then at the limit, so that call returns here.
    if (USSDStr->text().size() <= MaxInputLength)
        return;
    ShowMessage(this, langText("SMS_MSG_STR_CONTENTLENGTH"), MsgIcon::Information);
    USSDStr->setText(USSDStr->text().left(MaxInputLength));
    USSDStr->setCursorPosition(MaxInputLength);
}

void Tussdfrm::btnSendClick()
{
    const QString typed = USSDStr->text();
    const QString shown = USSDinf->toPlainText();
    // The validator admits only ASCII, so the byte count sent equals the number of characters
    // typed.
    const QByteArray text = typed.toUtf8();
    // The card's word comes later; a page that is gone by then hears nothing.
    const QPointer<Tussdfrm> page(this);
    const int sent = ussd_.SendRequest(text.constData(), static_cast<std::uint32_t>(text.size()),
                                       [page, typed, shown](int result) {
                                           if (page && result == TBL_Ussd::DeviceRefused)
                                               page->requestRefused(typed, shown);
                                       });
    // On a bad length nothing was sent and the state is unchanged, so only the warning is shown.
    if (sent == TBL_Ussd::BadLength) {
        ShowMessage(this, langText("SMS_MSG_STR_CONTENTLENGTH"), MsgIcon::Warning);
        return;
    }
    // Unless the card refused it at once, the network is waited for.
    if (ussd_.state() == TBL_Ussd::WaitingForNetwork) {
        USSDinf->clear();
        DrawFromState();
    }
}

void Tussdfrm::requestRefused(const QString& typed, const QString& shown)
{
    // As before the request, with the user's text to correct.
    DrawFromState();
    USSDStr->setText(typed);
    USSDinf->setPlainText(shown);
    ShowMessage(this, langText("USSD_MSG_STR_DEVICEREJECT"), MsgIcon::Warning);
}

void Tussdfrm::btnCancelClick()
{
    ussd_.Cancel();
    DrawFromState();
}

void Tussdfrm::AnswerArrived(std::unique_ptr<MEC_USSD_RECORD> answer)
{
    // The buffer is zero-filled, so fromUtf8 stops at the first NUL after the bytes TakeAnswer
    // writes.
    std::array<char, TBL_Ussd::AnswerBytes> text{};
    ussd_.TakeAnswer(std::move(answer), text.data());
    USSDinf->setPlainText(QString::fromUtf8(text.data()));
    DrawFromState();
}

void Tussdfrm::CardStateChanged(int state)
{
    // Only Ready counts as a usable card; every other card state is passed on as false.
    ussd_.CardStateChanged(state == Ready);
    DrawFromState();
}

void Tussdfrm::USSDTimerTimer()
{
    // Once MaxTicks ticks have been drawn, the next tick gives up the wait, just as Cancel would.
    if (ticks_ >= MaxTicks) {
        stopTimer();
        ussd_.Cancel();
        DrawFromState();
        return;
    }
    progress_ += QLatin1Char('*');
    USSDinf->setPlainText(QStringLiteral("    ") + status_ + progress_);
    // The line grows by one star each tick and restarts after each multiple of five. Tick 0 shows
    // "*" and clears; ticks 1 to 5 show one to five stars, and tick 5 clears again.
    if (ticks_ % 5 == 0)
        progress_.clear();
    ++ticks_;
}
