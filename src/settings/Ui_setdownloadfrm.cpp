/*
 * The update settings dialog builds its controls in code, fills them from UpdateSettings when it
 * is made and each time it is shown, and writes them back only on OK. While automatic update is
 * checked, a one-second timer counts ticks. After TicksBeforeUpdate ticks it stops and starts the
 * updater, but only if the stored schedule and last update date say one is due. Update now stops
 * that count and starts the updater at once, marked as the user's. The program starter and today's
 * date are called through replaceable functions.
 */
#include "settings/Ui_setdownloadfrm.h"

#include "app/Ui_messagebox.h"
#include "config/ResStringManager.h"
#include "skin/FaceManager.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/TValidEdit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>

namespace {
constexpr int kWidth = 420;
constexpr int kHeight = 380;
constexpr int kLabelLeft = 20;
constexpr int kIndent = 40;
constexpr int kFieldLeft = 170;
constexpr int kFieldWidth = 220;
constexpr int kRow = 22;
constexpr int kPortDigits = 5;

// Creates W as a child of parent, so parent deletes it, then names and places it. The text from
// key is set only when W has a setText taking a QString and a key is given; any other type, or a
// call without a key, gets no text. The requires-expression needs C++20.
template <class W>
W* make(QWidget* parent, const char* name, QRect place, const char* key = nullptr)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    if constexpr (requires { widget->setText(QString()); })
        if (key)
            widget->setText(langText(key));
    return widget;
}

// Port fields accept digits only and at most five of them, which is the length of the largest port
// number.
TValidEdit* makePortEdit(QWidget* parent, const char* name, QRect place)
{
    auto* edit = make<TValidEdit>(parent, name, place);
    edit->setAllowedCharacters(QStringLiteral("0123456789"));
    edit->setMaxLength(kPortDigits);
    return edit;
}
} // namespace

// By default the launcher starts the program detached, without waiting for it, and today is the
// system date. The countdown starts only when the stored settings have automatic update on, so it
// counts from construction.
TSetDownloadForm::TSetDownloadForm(QWidget* mainWindow, UpdateSettings settings)
    : QDialog(mainWindow), settings_(std::move(settings)), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("TSetDownloadForm"));
    // Closing only hides the dialog; the object and its member timer live on, so a running
    // countdown is not lost.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(langText("UPDATE_LAB_STR_UPDATESET"));
    launch_ = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    today_ = [] { return QDate::currentDate(); };
    buildControls();
    secondTimer.setInterval(TickMs);
    connect(&secondTimer, &QTimer::timeout, this, &TSetDownloadForm::secondTimerTimer);
    // Must come before the isChecked test: until it runs, the check box is still in its default
    // unchecked state.
    loadSettings();
    if (chkUseUpdate->isChecked())
        secondTimer.start();
}

void TSetDownloadForm::buildControls()
{
    BkImage = make<TYbBackImage>(this, "BkImage", {0, 0, kWidth, kHeight});
    Label_Title = make<QLabel>(this, "Label_Title", {kLabelLeft, 8, 300, kRow}, "UPDATE_LAB_STR_UPDATESET");
    chkUseUpdate = make<QCheckBox>(this, "chkUseUpdate", {kLabelLeft, 40, 380, kRow}, "UPDATE_LAB_STR_AUTOUPDATESTART");
    lblUpdateType = make<QLabel>(this, "lblUpdateType", {kIndent, 68, 300, kRow}, "UPDATE_LAB_STR_TYPE");
    radStart = make<QRadioButton>(this, "radStart", {kIndent, 92, 120, kRow}, "UPDATE_RADIO_STR_RADSTART");
    radWeek = make<QRadioButton>(this, "radWeek", {kIndent + 120, 92, 120, kRow}, "UPDATE_RADIO_STR_RADWEEK");
    radMonth = make<QRadioButton>(this, "radMonth", {kIndent + 240, 92, 120, kRow}, "UPDATE_RADIO_STR_RADMONTH");
    lblServerURL = make<QLabel>(this, "lblServerURL", {kIndent, 124, 120, kRow}, "UPDATE_LAB_STR_SERVERURL");
    edtServerURL = make<QLineEdit>(this, "edtServerURL", {kFieldLeft, 124, kFieldWidth, kRow});
    lblServerPort = make<QLabel>(this, "lblServerPort", {kIndent, 150, 120, kRow}, "UPDATE_LAB_STR_SERVERPORT");
    edtServerPort = makePortEdit(this, "edtServerPort", {kFieldLeft, 150, 80, kRow});
    chkUseProxy = make<QCheckBox>(this, "chkUseProxy", {kIndent, 180, 340, kRow}, "UPDATE_LAB_STR_USEPROXY");
    lblProxyURL = make<QLabel>(this, "lblProxyURL", {kIndent + 20, 206, 110, kRow}, "UPDATE_LAB_STR_PROXYURL");
    edtProxyURL = make<QLineEdit>(this, "edtProxyURL", {kFieldLeft, 206, kFieldWidth, kRow});
    lblProxyPort = make<QLabel>(this, "lblProxyPort", {kIndent + 20, 232, 110, kRow}, "UPDATE_LAB_STR_PROXYPORT");
    edtProxyPort = makePortEdit(this, "edtProxyPort", {kFieldLeft, 232, 80, kRow});
    chkLoginCheck = make<QCheckBox>(this, "chkLoginCheck", {kIndent + 20, 258, 340, kRow}, "UPDATE_LAB_STR_LOGINCHECK");
    lblProxyUsername = make<QLabel>(this, "lblProxyUsername", {kIndent + 40, 284, 90, kRow},
                                    "UPDATE_LAB_STR_PROXYUSERNAME");
    edtProxyUsername = make<QLineEdit>(this, "edtProxyUsername", {kFieldLeft, 284, kFieldWidth, kRow});
    lblProxyPassword = make<QLabel>(this, "lblProxyPassword", {kIndent + 40, 308, 90, kRow}, "UPDATE_LAB_STR_PASSWORD");
    edtProxyPassword = make<QLineEdit>(this, "edtProxyPassword", {kFieldLeft, 308, kFieldWidth, kRow});
    edtProxyPassword->setEchoMode(QLineEdit::Password);
    btnUpdateNow = make<TImButton>(this, "btnUpdateNow", {kLabelLeft, 344, 90, 24}, "UPDATE_BTN_STR_UPDATENOW");
    GetIESetImButton = make<TImButton>(this, "GetIESetImButton", {120, 344, 110, 24}, "UPDATE_BTN_STR_AUTOSET");
    OKImButton = make<TImButton>(this, "OKImButton", {240, 344, 70, 24}, "UPDATE_BTN_STR_OK");
    CancleImButton = make<TImButton>(this, "CancleImButton", {320, 344, 70, 24}, "UPDATE_BTN_STR_EXIT");

    // clicked, not toggled: a programmatic setChecked emits no clicked signal, which is why
    // loadSettings and GetIESetImButtonClick call updateEnabling themselves.
    connect(chkUseUpdate, &QCheckBox::clicked, this, &TSetDownloadForm::updateEnabling);
    connect(chkUseProxy, &QCheckBox::clicked, this, &TSetDownloadForm::updateEnabling);
    connect(chkLoginCheck, &QCheckBox::clicked, this, &TSetDownloadForm::updateEnabling);
    connect(btnUpdateNow, &TImButton::clicked, this, &TSetDownloadForm::btnUpdateNowClick);
    connect(GetIESetImButton, &TImButton::clicked, this, &TSetDownloadForm::GetIESetImButtonClick);
    connect(OKImButton, &TImButton::clicked, this, &TSetDownloadForm::OKImButtonClick);
    connect(CancleImButton, &TImButton::clicked, this, &TSetDownloadForm::CancleImButtonClick);
}

// Reloading on every show throws away edits left unsaved by the exit button the next time the
// dialog opens.
void TSetDownloadForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    loadSettings();
}

// Any schedule other than AtStart or Weekly selects the month button.
void TSetDownloadForm::loadSettings()
{
    const UpdateConfig config = settings_.load();
    chkUseUpdate->setChecked(config.useUpdate);
    chkUseProxy->setChecked(config.useProxy);
    chkLoginCheck->setChecked(config.loginCheck);
    (config.schedule == UpdateConfig::AtStart  ? radStart
     : config.schedule == UpdateConfig::Weekly ? radWeek
                                               : radMonth)
        ->setChecked(true);
    edtServerURL->setText(config.serverUrl);
    edtServerPort->setText(config.serverPort);
    edtProxyURL->setText(config.proxyServer);
    edtProxyPort->setText(config.proxyPort);
    edtProxyUsername->setText(config.proxyUserName);
    edtProxyPassword->setText(config.proxyPassword);
    updateEnabling();
}

// The levels nest. For example, with update off and both proxy and login checked, all three flags
// are false and everything below chkUseUpdate is disabled, yet the lower boxes keep their checks.
void TSetDownloadForm::updateEnabling()
{
    const bool server = chkUseUpdate->isChecked();
    const bool proxy = server && chkUseProxy->isChecked();
    const bool login = proxy && chkLoginCheck->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{lblUpdateType, radStart, radWeek, radMonth, lblServerURL,
                                                            edtServerURL, lblServerPort, edtServerPort, chkUseProxy})
        control->setEnabled(server);
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblProxyURL, edtProxyURL, lblProxyPort, edtProxyPort, chkLoginCheck})
        control->setEnabled(proxy);
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblProxyUsername, edtProxyUsername, lblProxyPassword, edtProxyPassword})
        control->setEnabled(login);
}

// Reads every control, disabled ones included, so proxy fields greyed out by an unchecked box are
// still saved. When neither the start nor the week button is checked, the schedule is Monthly.
UpdateConfig TSetDownloadForm::fromControls() const
{
    UpdateConfig config;
    config.useUpdate = chkUseUpdate->isChecked();
    config.useProxy = chkUseProxy->isChecked();
    config.loginCheck = chkLoginCheck->isChecked();
    config.schedule = radStart->isChecked()  ? UpdateConfig::AtStart
                      : radWeek->isChecked() ? UpdateConfig::Weekly
                                             : UpdateConfig::Monthly;
    config.serverUrl = edtServerURL->text();
    config.serverPort = edtServerPort->text();
    config.proxyServer = edtProxyURL->text();
    config.proxyPort = edtProxyPort->text();
    config.proxyUserName = edtProxyUsername->text();
    config.proxyPassword = edtProxyPassword->text();
    return config;
}

// Saves first, then resets the tick count and restarts the timer from zero (start restarts a
// running QTimer), so every OK begins a new two-minute wait, or stops the wait when update is off.
void TSetDownloadForm::OKImButtonClick()
{
    settings_.save(fromControls());
    ticks_ = 0;
    if (chkUseUpdate->isChecked())
        secondTimer.start();
    else
        secondTimer.stop();
    accept();
}

void TSetDownloadForm::CancleImButtonClick()
{
    reject();
}

// Takes the proxy from the process environment. With no proxy found, both fields are emptied and
// use proxy is unchecked. Login is always unchecked, and updateEnabling runs because setChecked
// emits no clicked signal.
void TSetDownloadForm::GetIESetImButtonClick()
{
    QString host;
    QString port;
    const bool proxy = UpdateSettings::systemProxy(QProcessEnvironment::systemEnvironment(), &host, &port);
    edtProxyURL->setText(proxy ? host : QString());
    edtProxyPort->setText(proxy ? port : QString());
    chkUseProxy->setChecked(proxy);
    chkLoginCheck->setChecked(false);
    updateEnabling();
}

// Stopping the countdown keeps the scheduled start from launching a second updater after this one.
void TSetDownloadForm::btnUpdateNowClick()
{
    secondTimer.stop();
    ticks_ = 0;
    startUpdater(true);
}

// With TickMs 1000, the 120th tick comes after two minutes. The timer is stopped so the check runs
// once, and it starts again only on OK. Due-ness is judged from the stored settings, not the
// controls, so unsaved edits do not count.
void TSetDownloadForm::secondTimerTimer()
{
    if (++ticks_ < TicksBeforeUpdate)
        return;
    secondTimer.stop();
    const UpdateConfig config = settings_.load();
    if (UpdateSettings::isDue(config.schedule, config.lastUpdateTime, today_()))
        startUpdater(false);
}

// The byUser flag is stored before the updater is looked up, so it is written even when no updater
// is configured. The warning for a missing updater ends with the settings path.
void TSetDownloadForm::startUpdater(bool byUser)
{
    settings_.setUpdateNow(byUser);
    const QString updater = settings_.load().updater;
    if (updater.isEmpty()) {
        ShowMessage(this, langText("UPDATE_MSG_STR_NOUPDATER") + settings_.path(), MsgIcon::Warning);
        return;
    }
    // The updater answers the main window through its handle.
    const QString handle = QString::asprintf("%p", reinterpret_cast<void*>(mainWindow_ ? mainWindow_->winId() : 0));
    // A launch that fails is reported with the updater's path.
    if (!launch_(updater, {handle}))
        ShowMessage(this, langText("UPDATE_MSG_STR_UPDATERFAILED") + updater, MsgIcon::Warning);
}
