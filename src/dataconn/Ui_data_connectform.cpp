// The Internet page: its controls, texts and drawing per connection state.
// The connection itself is in Ui_data_connectform_dial.cpp.

#include "dataconn/Ui_data_connectform.h"

#include "config/ResStringManager.h"
#include "dataconn/ProfileStore.h"
#include "platform/WindowMessage.h"
#include "skin/FaceManager.h"
#include "widgets/TImButton.h"
#include "widgets/TImageList.h"
#include "widgets/TYbUrlLabel.h"

#include <QElapsedTimer>
#include <QLabel>

namespace {

// Each label is a child of parent, so Qt deletes it with the page; only its name and geometry are
// set here, while skin and texts come later.
QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

// A millisecond tick that starts above zero, like the system's uptime.
std::uint32_t processTicks()
{
    // One clock serves the whole process and starts on the first call. Its milliseconds are cut to
    // 32 bits, so the tick wraps after 2^32 ms, about 49.7 days. The +1 makes the first reading 1
    // rather than 0.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return static_cast<std::uint32_t>(clock.elapsed()) + 1;
}

} // namespace

// The controls are built first because applySkin and setTexts write to them; ticks_ is
// processTicks until setTickSource replaces it.
TData_connectform::TData_connectform(ProfileStore& profiles, InternetPageHost* host, QWidget* parent)
    : QWidget(parent), profiles_(profiles), host_(host), ticks_(processTicks)
{
    setObjectName(QStringLiteral("TData_connectform"));
    buildControls();
    applySkin();
    setTexts();

    // LinkDataUpdate, DataAnimate and CheckConnStatus repeat. EnableConnBtn fires once per start.
    // DataAnimate and CheckConnStatus change to their steady interval in their own first tick.
    LinkDataUpdate.setInterval(LinkDataUpdateMs);
    connect(&LinkDataUpdate, &QTimer::timeout, this, &TData_connectform::LinkDataUpdateTimer);
    DataAnimate.setInterval(DataAnimateFirstMs);
    connect(&DataAnimate, &QTimer::timeout, this, &TData_connectform::DataAnimateTimer);
    EnableConnBtn.setInterval(EnableConnBtnMs);
    EnableConnBtn.setSingleShot(true);
    connect(&EnableConnBtn, &QTimer::timeout, this, &TData_connectform::EnableConnBtnTimer);
    CheckConnStatus.setInterval(CheckConnStatusFirstMs);
    connect(&CheckConnStatus, &QTimer::timeout, this, &TData_connectform::CheckConnStatusTimer);
    connect(ImButtonConnect, &QAbstractButton::clicked, this, &TData_connectform::ImButtonConnectClick);
    // With no host, the log link does nothing.
    connect(QueryLog, &TYbUrlLabel::clicked, this, [this] {
        if (host_)
            host_->openConnectionLog();
    });

    statistics_.reset();
    // Until the card is ready there is nothing to dial with.
    ImButtonConnect->setEnabled(false);
    // The statistics labels stay hidden until drawConnected fills and shows them.
    hideStatistics();
}

void TData_connectform::buildControls()
{
    DataStateImage = makeLabel(this, "DataStateImage", {170, 44, 32, 32});
    DataStateLabel = makeLabel(this, "DataStateLabel", {212, 44, 420, 32});
    QFont stateFont = DataStateLabel->font();
    stateFont.setPointSize(stateFont.pointSize() + 3);
    stateFont.setBold(true);
    DataStateLabel->setFont(stateFont);
    DataHintLabel = makeLabel(this, "DataHintLabel", {205, 96, 215, 24});
    DataHintLabel->setAlignment(Qt::AlignCenter);
    DataHintLabel->setWordWrap(true);
    DataAnimateImage = makeLabel(this, "DataAnimateImage", {332, 126, 96, 24});
    DataAnimateImage->hide();
    const char* statisticNames[] = {"DataTransportLabel", "DataReceivedLabel", "DataTimeLabel", "DataTxRateLabel",
                                    "DataRxRateLabel"};
    QLabel** statistics[] = {&DataTransportLabel, &DataReceivedLabel, &DataTimeLabel, &DataTxRateLabel,
                             &DataRxRateLabel};
    for (int i = 0; i < 5; ++i)
        *statistics[i] = makeLabel(this, statisticNames[i], {212, 160 + 24 * i, 420, 22});

    ImButtonConnect = new TImButton(this);
    ImButtonConnect->setObjectName(QStringLiteral("ImButtonConnect"));
    ImButtonConnect->setGeometry(320, 300, 120, 32);
    QueryLog = new TYbUrlLabel(this);
    QueryLog->setObjectName(QStringLiteral("QueryLog"));
    QueryLog->setGeometry(600, 370, 140, 20);
    DataStateImageList = new TImageList(this);
    DataAniImageList = new TImageList(this);
}

void TData_connectform::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(ImButtonConnect, "DATACONNECT.IMBUTTONCONNECT");
    applySkinTo(DataStateLabel, "DATACONNECT.DATASTATELABEL");
    applySkinTo(DataHintLabel, "DATACONNECT.DATAHINTLABEL");
    applySkinTo(DataStateImageList, "DATACONNECT.DATASTATEIMAGELIST");
    applySkinTo(DataAniImageList, "DATACONNECT.DATAANIIMAGELIST");
}

void TData_connectform::setTexts()
{
    setWindowTitle(langText("DATA_LAB_STR_INTERNETCONNECTION"));
    QueryLog->setText(langText("DATALOG_LAB_STR_QUERY_LOG"));
    DataStateLabel->setText(langText("DATA_LAB_STR_CURRENTSTATE") + langText("DATA_LAB_STR_DISCONNECTED"));
    // For a default profile named "home", the hint reads the DATA_LAB_STR_DATACONNECT text
    // followed by "home?".
    DataHintLabel->setText(langText("DATA_LAB_STR_DATACONNECT") + profileName() + QStringLiteral("?"));
    ImButtonConnect->setText(langText("DATA_LAB_STR_CONNECT"));
    // Picture 0 is the disconnected image and picture 1 the connected one, as drawDisconnected and
    // drawConnected use them.
    DataStateImage->setPixmap(DataStateImageList->picture(0));
}

void TData_connectform::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (host_)
        host_->setCaption(langText("Main_Internet_BTN_STR"));
    // The default profile may have changed while the page was hidden, so the disconnected hint is
    // rebuilt with the current name; in other states the hint keeps the text that draw() gave it.
    if (state_ == Disconnected)
        DataHintLabel->setText(langText("DATA_LAB_STR_DATACONNECT") + profileName() + QStringLiteral("?"));
}

QString TData_connectform::profileName() const
{
    return profileText(profiles_.defaultProfile().Name);
}

QString TData_connectform::toText() const
{
    const QString to = langText("DATA_MSG_STR_TO");
    // An empty translation falls back to " to ", so the hint still reads like "Connecting to
    // home".
    return to.isEmpty() ? QStringLiteral(" to ") : to;
}

bool TData_connectform::buttonAllowed() const
{
    // The connect button is refused while no card is detected, the card is offline or its PIN
    // entry was cancelled; every other card state allows it.
    return cardState_ != NotDetected && cardState_ != Offline && cardState_ != PinCancelled;
}

void TData_connectform::setState(ConnectionState state)
{
    // Only records the state; nothing on screen changes until draw() runs.
    state_ = state;
}

void TData_connectform::draw()
{
    // Every call posts the current state to each listener, even when it repeats the last one.
    if (host_) {
        for (QObject* window : host_->dataStateListeners())
            postMessage(window, wm::WM_DATA_STATE, state_, 0);
    }
    const ConnectionState before = displayed_;
    const bool first = !drawnOnce_;
    drawnOnce_ = true;
    displayed_ = state_;
    switch (state_) {
    case Disconnected:
        // A repeated Disconnected draw leaves the page, timers and host untouched; every other
        // state is redrawn on each call.
        if (before != Disconnected || first)
            drawDisconnected();
        break;
    case Connecting:
        ImButtonConnect->setEnabled(false);
        // The button stays off for EnableConnBtnMs, and then EnableConnBtnTimer turns it on as the
        // cancel button if the card state allows.
        EnableConnBtn.start();
        QueryLog->setEnabled(false);
        startAnimation(true);
        DataHintLabel->setText(langText("DATA_LAB_STR_CONNECTING") + toText() + profileName());
        DataHintLabel->show();
        ImButtonConnect->setText(langText("DATA_LAB_STR_CANCEL"));
        break;
    case Canceling:
        LinkDataUpdate.stop();
        ImButtonConnect->setEnabled(false);
        startAnimation(false);
        hideStatistics();
        QueryLog->setEnabled(false);
        DataHintLabel->setText(langText("DATA_LAB_STR_CANCELING"));
        DataHintLabel->show();
        // Stays set until a later drawConnected clears it.
        suppressErrors_ = true;
        break;
    case Connected:
        drawConnected();
        break;
    case Disconnecting:
        LinkDataUpdate.stop();
        ImButtonConnect->setEnabled(false);
        hideStatistics();
        QueryLog->setEnabled(false);
        DataHintLabel->setText(langText("DATA_LAB_STR_DISCONNECTING"));
        DataHintLabel->show();
        startAnimation(false);
        break;
    }
}

void TData_connectform::drawDisconnected()
{
    const std::uint32_t now = ticks();
    // A record is written only when a connection was started and a writer is set. The reset that
    // follows means a later disconnected draw finds nothing to log.
    if (statistics_.started() && logWriter_) {
        const ConnectionRecord record = statistics_.finish(now, QDateTime::currentDateTime());
        logWriter_(record);
    }
    statistics_.reset();
    stopEntryCleanUp();
    QueryLog->setEnabled(true);
    LinkDataUpdate.stop();
    EnableConnBtn.stop();
    stopAnimation();
    hideStatistics();
    DataStateImage->setPixmap(DataStateImageList->picture(0));
    DataStateLabel->setText(langText("DATA_LAB_STR_CURRENTSTATE") + langText("DATA_LAB_STR_DISCONNECTED"));
    DataHintLabel->setText(langText("DATA_LAB_STR_DATACONNECT") + profileName() + QStringLiteral("?"));
    DataHintLabel->show();
    // Follows the card state, so a missing or offline card leaves the button off.
    ImButtonConnect->setEnabled(buttonAllowed());
    ImButtonConnect->setText(langText("DATA_LAB_STR_CONNECT"));
    if (host_)
        host_->showInternetDisconnected();
}

void TData_connectform::drawConnected()
{
    // The statistics start from the current tick and from the user name given for this dial.
    statistics_.start(ticks(), dialUserName_);
    QueryLog->setEnabled(true);
    stopAnimation();
    EnableConnBtn.stop();
    DataHintLabel->hide();
    // A first sample is taken here so the figures show at once, rather than only after the first
    // LinkDataUpdate tick.
    takeSample();
    showStatistics();
    DataStateImage->setPixmap(DataStateImageList->picture(1));
    DataStateLabel->setText(langText("DATA_LAB_STR_CURRENTSTATE") + langText("DATA_LAB_STR_CONNECTED") + toText()
                            + profileName());
    LinkDataUpdate.start();
    ImButtonConnect->setEnabled(true);
    ImButtonConnect->setText(langText("DATA_LAB_STR_DISCONNECT"));
    if (host_)
        host_->showInternetConnected();
    suppressErrors_ = false;
}

void TData_connectform::hideStatistics()
{
    for (QLabel* label : {DataTransportLabel, DataReceivedLabel, DataTimeLabel, DataTxRateLabel, DataRxRateLabel}) {
        label->clear();
        label->hide();
    }
}

void TData_connectform::showStatistics()
{
    // The figures are never shown outside the Connected state, whoever calls this method.
    if (state_ != Connected) {
        hideStatistics();
        return;
    }
    DataTransportLabel->setText(langText("DATA_LAB_STR_DATATRANSPORTED") + amountText(statistics_.sentKb()));
    DataReceivedLabel->setText(langText("DATA_LAB_STR_DATARECEIVED")
                               + amountText(statistics_.receivedKb(), langText("DATA_LAB_STR_MB")));
    DataTimeLabel->setText(langText("DATA_LAB_STR_CONNECTEDTIME") + formatDuration(statistics_.connectedSeconds()));
    DataTxRateLabel->setText(langText("DATA_LAB_STR_TRANSPORTRATE") + rateText(statistics_.sendRate()));
    DataRxRateLabel->setText(langText("DATA_LAB_STR_RECEIVERATE") + rateText(statistics_.receiveRate()));
    for (QLabel* label : {DataTransportLabel, DataReceivedLabel, DataTimeLabel, DataTxRateLabel, DataRxRateLabel}) {
        label->show();
        label->update();
    }
}

QString TData_connectform::statusText() const
{
    return state_ == Connected ? connectionSummary(statistics_) : QString();
}

void TData_connectform::LinkDataUpdateTimer()
{
    if (state_ != Connected)
        return;
    // The labels are rewritten only when takeSample reports that it took a sample.
    if (takeSample())
        showStatistics();
}

void TData_connectform::startAnimation(bool up)
{
    animationUp_ = up;
    // Each start begins a round at step 0 with the first, separate interval.
    animationFrame_ = 0;
    DataAnimate.setInterval(DataAnimateFirstMs);
    DataAnimate.start();
}

void TData_connectform::stopAnimation()
{
    DataAnimate.stop();
    DataAnimateImage->hide();
}

void TData_connectform::DataAnimateTimer()
{
    // The first tick comes DataAnimateFirstMs after the start, and every later tick comes
    // DataAnimateMs apart.
    DataAnimate.setInterval(DataAnimateMs);
    // Up: frames 1..5 then one blank tick; down: 5..1 then one blank tick.
    // animationFrame_ counts the ticks of one round, 0..5.
    const int step = animationFrame_;
    animationFrame_ = (animationFrame_ + 1) % 6;
    if (step == 5) {
        DataAnimateImage->clear();
        return;
    }
    // Going up, step 0 gives frame 1 (picture 0) and step 4 gives frame 5 (picture 4); going down,
    // step 0 gives frame 5 (picture 4) and step 4 gives frame 1 (picture 0).
    const int frame = animationUp_ ? step + 1 : 5 - step;
    DataAnimateImage->setPixmap(DataAniImageList->picture(frame - 1));
    // The image starts hidden and stopAnimation hides it, so the first frame of each round shows
    // it again.
    if (step == 0)
        DataAnimateImage->show();
}

void TData_connectform::EnableConnBtnTimer()
{
    // Only ever enables the button. A card state that forbids it leaves the button off until a
    // Disconnected or Connected draw sets it again.
    if (buttonAllowed())
        ImButtonConnect->setEnabled(true);
}

void TData_connectform::startEntryCleanUp()
{
    // The count restarts so that every cleanup gets the full CheckConnStatusTicks ticks.
    cleanUpTicks_ = 0;
    CheckConnStatus.setInterval(CheckConnStatusFirstMs);
    CheckConnStatus.start();
}

void TData_connectform::stopEntryCleanUp()
{
    CheckConnStatus.stop();
    CheckConnStatus.setInterval(CheckConnStatusFirstMs);
    cleanUpTicks_ = 0;
}

void TData_connectform::CheckConnStatusTimer()
{
    CheckConnStatus.setInterval(CheckConnStatusMs);
    ++cleanUpTicks_;
    // The entry lives only around a connection: once the connection is over
    // its files (with the password) go.
    const bool over = !service_ || service_->status() == dialup::LinkStatus::NoConnection;
    // The loop stops once the link is over and the entry was deleted, or after
    // CheckConnStatusTicks ticks in any case. With no service, both count as done and deleteEntry
    // is not called. A failed deleteEntry is tried again on the next tick.
    if ((over && (!service_ || service_->deleteEntry(entryName_.toStdString())))
        || cleanUpTicks_ >= CheckConnStatusTicks)
        stopEntryCleanUp();
}

std::uint32_t TData_connectform::ticks() const
{
    // The statistics' timing goes through ticks_, which setTickSource can replace.
    return ticks_();
}

void TData_connectform::setTickSource(std::function<std::uint32_t()> ticks)
{
    ticks_ = std::move(ticks);
}

void TData_connectform::setCredentialPrompt(std::function<void(TCheckPasswordForm&)> prompt)
{
    prompt_ = std::move(prompt);
}

void TData_connectform::setConnectionLogWriter(std::function<void(const ConnectionRecord&)> writer)
{
    // With no writer set, drawDisconnected drops the finished connection record.
    logWriter_ = std::move(writer);
}
