// The main window's tray icon and menu, help, and hiding to the tray.

#include "app/Ui_mainfrm.h"

#include "app/Ui_messagebox.h"
#include "config/ResStringManager.h"
#include "platform/DataPaths.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QUrl>

namespace {
int trayAvailableOverride = -1;
} // namespace

void TMainform::setTrayAvailableForTests(int available)
{
    trayAvailableOverride = available;
}

bool TMainform::hidesToTray()
{
    if (trayAvailableOverride >= 0)
        return trayAvailableOverride != 0;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TMainform::buildTray()
{
    PopupMenu_TrayMain = new QMenu(this);
    PopupMenu_TrayMain->setObjectName(QStringLiteral("PopupMenu_TrayMain"));
    const auto item = [this](const char* name, const QString& caption) {
        QAction* action = PopupMenu_TrayMain->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    UnlockDataCard = item("UnlockDataCard", langText("Main_MENU_ONLINE_STR") + QStringLiteral("(&U)"));
    Menu_Offline = item("Menu_Offline", langText("Main_MENU_OFFLINE_STR") + QStringLiteral("(&O)"));
    Menu_Online = item("Menu_Online", langText("Main_MENU_ONLINE_STR") + QStringLiteral("(&N)"));
    Menu_PowerOff = item("Menu_PowerOff", langText("Main_Poweroff_STR") + QStringLiteral("(&P)"));
    Menu_N1 = PopupMenu_TrayMain->addSeparator();
    Menu_N1->setObjectName(QStringLiteral("Menu_N1"));
    Menu_FSettings = item("Menu_FSettings", langText("Main_FactorySettings_STR") + QStringLiteral("(&F)"));
    Menu_Help = item("Menu_Help", langText("Main_Help_BTN_STR") + QStringLiteral("...(&H)"));
    Menu_About = item("Menu_About", langText("Main_About_BTN_STR") + QStringLiteral("...(&A)"));
    Menu_Exit = item("Menu_Exit", langText("Main_ExitWnd_CAP_STR") + QStringLiteral("(&X)"));
    // Kept hidden as delivered: the updater is set up outside the program.
    Update = item("Update", QStringLiteral("Update(&U)"));
    Update->setVisible(false);
    connect(Update, &QAction::triggered, this, &TMainform::UpdateClick);
    connect(UnlockDataCard, &QAction::triggered, this, &TMainform::UnlockDataCardClick);
    connect(Menu_Offline, &QAction::triggered, this, &TMainform::Menu_OfflineClick);
    connect(Menu_Online, &QAction::triggered, this, &TMainform::Menu_OnlineClick);
    connect(Menu_FSettings, &QAction::triggered, this, &TMainform::Menu_FSettingsClick);
    connect(Menu_Help, &QAction::triggered, this, &TMainform::Menu_HelpClick);
    connect(Menu_About, &QAction::triggered, this, &TMainform::Menu_AboutClick);
    connect(Menu_Exit, &QAction::triggered, this, &TMainform::Menu_ExitClick);

    TrayIcon_Main = new QSystemTrayIcon(this);
    TrayIcon_Main->setObjectName(QStringLiteral("TrayIcon_Main"));
    TrayIcon_Main->setContextMenu(PopupMenu_TrayMain);
    TrayIcon_Main->setToolTip(langText("Main_Title_LAB_STR"));
    connect(TrayIcon_Main, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            restoreFromTray();
    });
}

void TMainform::minimizeToTray()
{
    // Without a tray there would be no way back to a hidden window.
    if (hidesToTray())
        hide();
    else
        showMinimized();
}

void TMainform::restoreFromTray()
{
    releaseNewMessagePopup();
    firstShown_ = true;
    showNormal();
    raise();
    activateWindow();
}

void TMainform::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Until the user first comes back from the tray, the main panel opens
    // with the dial-up window. A window the desktop brings back from
    // minimised keeps its page: it may be showing a call that came meanwhile.
    if (!firstShown_ && !event->spontaneous())
        showDialUpPanel();
}

bool TMainform::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl and the right button on the signal picture while no card is
    // there: the about box shows its internal versions once.
    if (watched == Image_RSSI && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton && (mouse->modifiers() & Qt::ControlModifier)
            && cardState() == NotDetected)
            detailMode_ = true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- menu

void TMainform::Menu_OfflineClick()
{
    if (refuseWhenBusy())
        return;
    monitor_.goOffline();
    render();
}

void TMainform::Menu_OnlineClick()
{
    monitor_.goOnline();
}

void TMainform::UnlockDataCardClick()
{
    monitor_.goOnline();
}

void TMainform::Menu_ExitClick()
{
    setCodeDialogsStayOnTop(false);
    close();
}

QString TMainform::helpFile(const QString& programFolder)
{
    const QDir help(programFolder + QStringLiteral("/help"));
    const QStringList pages = help.entryList({QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files,
                                             QDir::Name);
    return pages.isEmpty() ? QString() : help.filePath(pages.front());
}

void TMainform::Menu_HelpClick()
{
    // Said rather than nothing happening: a desktop without a handler for
    // local pages (no xdg-open) cannot show it, and the user can open the
    // file by hand.
    const QString programFolder = DataPaths::current().programFolder();
    const QString file = helpFile(programFolder);
    if (file.isEmpty())
        ShowMessage(this, langText("Main_HelpMissing_STR") + programFolder + QStringLiteral("/help"), MsgIcon::Warning);
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        ShowMessage(this, langText("Main_HelpNotShown_STR") + file, MsgIcon::Information);
}
