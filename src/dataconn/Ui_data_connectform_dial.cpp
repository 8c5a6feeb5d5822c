// The Internet page's connection: the one button, the credential prompt,
// writing the entry and dialling, hanging up, and the service's reports.

#include "dataconn/DialEntryBuilder.h"
#include "dataconn/ProfileStore.h"
#include "dataconn/Ui_checkpasswordform.h"
#include "dataconn/Ui_data_connectform.h"

#include "app/Ui_messagebox.h"
#include "config/ResStringManager.h"
#include "platform/WindowMessage.h"
#include "widgets/TImButton.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(dialLog, "datacard.dial")
} // namespace

// Turns the service's reports (from its threads) into window messages to
// the page.
class TData_connectform::Listener final : public dialup::DialListener {
public:
    // Each report becomes a posted message that event() handles on the window thread. The page
    // pointer stays usable because the destructor ends the service before the listener.
    explicit Listener(QObject* page) : page_(page) {}

    void dialFinished(bool connected, int error) override
    {
        // wParam carries RasConnected or RasDisconnected and lParam carries the error, in the
        // order that onDialEvent reads them.
        postMessage(page_, wm::RasDialEvent, connected ? wm::RasConnected : wm::RasDisconnected, error);
    }
    void hangUpDone(int result) override { postMessage(page_, wm::HangUpDone, 0, result); }
    void connectionLost() override { postMessage(page_, wm::ConnectionLost, 0, 0); }

private:
    QObject* page_;
};

TData_connectform::~TData_connectform()
{
    // The service's threads report to the listener: they end first.
    service_.reset();
    listener_.reset();
}

// The old service goes first, and with it any connection, so haveConnection_ is cleared. The one
// listener is made on first use and kept for every later service. state_ is left as it is.
void TData_connectform::setDialupService(std::unique_ptr<dialup::DialupService> service)
{
    service_.reset();
    haveConnection_ = false;
    if (!listener_)
        listener_ = std::make_unique<Listener>(this);
    service_ = std::move(service);
}

// With Connecting the click cancels the dial; with Connected and a connection of our own it hangs
// up; with Disconnected it dials. Canceling, Disconnecting, or Connected with an adopted
// connection absent do nothing. The new state is drawn before hangUp because hangUp may call
// onHangUpDone at once and redraw.
void TData_connectform::ImButtonConnectClick()
{
    if (state_ == Connecting) {
        setState(Canceling);
        draw();
        hangUp();
        return;
    }
    if (state_ == Connected && haveConnection_) {
        setState(Disconnecting);
        draw();
        hangUp();
        return;
    }
    if (state_ != Disconnected)
        return;
    connectRequest();
}

void TData_connectform::connectRequest()
{
    // A connection already up on the card's modem is taken over.
    if (service_ && service_->adoptActiveConnection()) {
        haveConnection_ = true;
        entryName_ = profileName();
        setState(Connected);
        draw();
        return;
    }
    if (!host_ || !host_->servicePresent()) {
        warn("Main_NServer_STR");
        return;
    }
    statistics_.reset();
    stopEntryCleanUp();
    suppressErrors_ = false;

    const std::optional<dialup::ModemDevice> modem = service_ ? service_->findModem() : std::nullopt;
    if (!modem) {
        warn("DATA_MSG_STR_NOMODEM");
        return;
    }
    const DialProfile& profile = profiles_.defaultProfile();
    // Stored values are cut to MaxCredentialLength; a 150-character user name keeps its first 100
    // characters.
    dialUserName_ = profileText(profile.UserName).left(MaxCredentialLength);
    dialPassword_ = profileText(profile.UserPass).left(MaxCredentialLength);
    entryName_ = profileText(profile.Name);
    if (profileFlag(profile.askUserAndPass)) {
        // The dial goes on later, from credentialsGiven, only if the prompt is accepted.
        askCredentials(*modem);
        return;
    }
    writeEntryAndDial(*modem);
}

void TData_connectform::askCredentials(const dialup::ModemDevice& modem)
{
    // The prompt goes with the page: a page that is gone dials nothing.
    auto* form = new TCheckPasswordForm(profiles_, this);
    // The modem is copied into the lambda because the reference does not outlive this call. Only
    // result 1 goes on to dial; any other result drops the dial.
    connect(
        form, &QDialog::finished, this,
        [this, form, modem](int result) {
            form->deleteLater();
            if (result == 1)
                credentialsGiven(form->userName(), form->password(), modem);
        },
        Qt::SingleShotConnection);
    if (prompt_)
        prompt_(*form);
    else
        form->open();
}

// The state check also stops an answer that arrives after another dial has already started.
void TData_connectform::credentialsGiven(const QString& userName, const QString& password,
                                         const dialup::ModemDevice& modem)
{
    // The card may have gone, or the service with it, while the prompt was up.
    if (state_ != Disconnected || !buttonAllowed() || !service_)
        return;
    dialUserName_ = userName.left(MaxCredentialLength);
    dialPassword_ = password.left(MaxCredentialLength);
    writeEntryAndDial(modem);
}

// Callers make sure service_ is set. A failed entry write stops before dialling. Connecting is
// drawn even when the dial call fails at once, after which the state drops back to Disconnected
// and the error is shown.
void TData_connectform::writeEntryAndDial(const dialup::ModemDevice& modem)
{
    QStringList warnings;
    const dialup::DialEntry entry = dialEntryOf(profiles_.defaultProfile(), dialUserName_, dialPassword_, &warnings);
    for (const QString& key : warnings)
        warn(key.toLatin1().constData());
    if (const int written = service_->writeEntry(entry, modem); written != dialup::NoError) {
        showDialError(written);
        return;
    }
    haveConnection_ = false;
    qCInfo(dialLog) << "dialling" << entryName_ << "on" << QString::fromStdString(modem.name);
    const int dialled = service_->dial(entry, listener_.get());
    // Only a dial that started counts as ours, so a later dial report or hang-up acts on it.
    haveConnection_ = dialled == dialup::NoError;
    setState(Connecting);
    draw();
    if (dialled != dialup::NoError) {
        setState(Disconnected);
        draw();
        startEntryCleanUp();
        showDialError(dialled);
    }
}

void TData_connectform::hangUp()
{
    // Counters are cleared before the hang-up; its result comes back later as a HangUpDone
    // message.
    if (!service_ || !haveConnection_) {
        // Nothing to hang up: the state goes back to idle at once.
        onHangUpDone(dialup::NoError);
        return;
    }
    service_->clearCounters();
    service_->hangUp();
}

void TData_connectform::cardStateChanged(CardState state)
{
    cardState_ = state;
    switch (state) {
    case ModeCheck:
    case NoSim:
    case NotDetected:
    case Offline:
    case PinCancelled:
        // A card that went away or off takes the connection with it; pppd
        // or the dial must not be left running behind the page.
        if (haveConnection_ && service_)
            service_->hangUp();
        // The redraw happens only when the logic state or the drawn state is not already
        // Disconnected.
        if (state_ != Disconnected || displayed_ != Disconnected) {
            setState(Disconnected);
            draw();
        }
        startEntryCleanUp();
        ImButtonConnect->setEnabled(false);
        break;
    case Ready:
        // Ready enables the button only when the page is idle; other states leave it as it was.
        if (state_ == Disconnected)
            ImButtonConnect->setEnabled(true);
        break;
    default:
        break;
    }
}

// Every window message is consumed here, including ones that handleMessage ignores, and none
// reaches QWidget::event.
bool TData_connectform::event(QEvent* event)
{
    if (WindowMessage* message = WindowMessage::from(event)) {
        handleMessage(*message);
        return true;
    }
    return QWidget::event(event);
}

void TData_connectform::handleMessage(const WindowMessage& message)
{
    switch (message.message()) {
    case wm::RasDialEvent:
        onDialEvent(message.wParam(), static_cast<int>(message.lParam()));
        break;
    case wm::HangUpDone:
        onHangUpDone(static_cast<int>(message.lParam()));
        break;
    case wm::ConnectionLost:
        onConnectionLost();
        break;
    default:
        break;
    }
}

void TData_connectform::onDialEvent(std::intptr_t rasState, int error)
{
    if (!haveConnection_)
        return;   // a report of a dial that was given up already
    const bool up = service_ && service_->status() == dialup::LinkStatus::Connected;
    // On an error the state follows the link the service really reports. suppressErrors_ then
    // hides the result of this hang-up, until onHangUpDone or the next connectRequest clears it.
    if (error != dialup::NoError) {
        setState(up ? Connected : Disconnected);
        draw();
        startEntryCleanUp();
        showDialError(error);
        suppressErrors_ = true;
        if (service_)
            service_->hangUp();
        return;
    }
    if (rasState == wm::RasConnected) {
        // During a cancel the pending hang-up decides the final state.
        if (state_ == Canceling)
            return;
        setState(Connected);
        draw();
    } else if (rasState == wm::RasDisconnected) {
        haveConnection_ = false;
        setState(Disconnected);
        draw();
        startEntryCleanUp();
    }
}

void TData_connectform::onHangUpDone(int result)
{
    // Example: a hang-up that fails while the link stays up returns to Connected, shows the error
    // and keeps haveConnection_, so the button can try again. A hang-up that succeeds with the
    // link down clears haveConnection_.
    const bool up = service_ && service_->status() == dialup::LinkStatus::Connected;
    if (up) {
        setState(Connected);
        draw();
    } else {
        setState(Disconnected);
        draw();
        startEntryCleanUp();
    }
    if (result != dialup::NoError)
        showDialError(result);
    else if (!up)
        haveConnection_ = false;
    suppressErrors_ = false;
}

void TData_connectform::onConnectionLost()
{
    haveConnection_ = false;
    qCInfo(dialLog) << "the connection dropped";
    setState(Disconnected);
    draw();
    startEntryCleanUp();
}

bool TData_connectform::takeSample()
{
    dialup::TrafficCounters counters;
    // Returns false with no service or no counters; the service counters are cleared only when
    // sample() returns true.
    if (!service_ || !service_->counters(&counters))
        return false;
    if (statistics_.sample(counters.sent, counters.received, ticks()))
        service_->clearCounters();
    return true;
}

void TData_connectform::showDialError(int code)
{
    if (suppressErrors_)
        return;
    stopAnimation();
    QString text = service_ ? QString::fromStdString(service_->errorText(code)) : QString();
    // When the service has no text, the fallback text is followed by the numeric code.
    if (text.isEmpty())
        text = langText("DATA_MSG_STR_UNDEFINEDRASERROR") + QString::number(code);
    qCInfo(dialLog) << "dial error" << code << text;
    ShowMessage(this, text, 2);
}

void TData_connectform::warn(const char* key)
{
    ShowMessage(this, langText(key), 2);
}
