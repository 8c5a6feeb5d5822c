#include "app/Startup.h"

#include "app/AppWindows.h"
#include "app/CommandLine.h"
#include "app/StartupNotices.h"
#include "app/Ui_mainfrm.h"
#include "app/Ui_messagebox.h"
#include "app/Ui_startfrm.h"
#include "business/CardClient.h"
#include "business/TBL_base.h"
#include "config/RecordFileNames.h"
#include "config/ResStringManager.h"
#include "platform/DataPaths.h"
#include "platform/QuitOnSignal.h"
#include "platform/RecordFile.h"
#include "platform/RunFolder.h"
#include "platform/SessionBus.h"
#include "platform/SingleInstance.h"
#include "platform/UserFiles.h"
#include "skin/FaceManager.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <exception>

const char* const SingleInstanceName = "DaciIxrcxw,0x94,0xdj,0x8n,0x93,0xoe,0x5i,0x6f,0x8d,0x9b,0x1d,0x66";

namespace {

// The system message box of a second copy: no owner, OK only. It is also
// written to standard error, and without a screen (offscreen platform)
// that is all, since nobody could press OK.
void showRunOnce(const QString& caption, const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(message));
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    QMessageBox box(QMessageBox::Information, caption, message, QMessageBox::Ok);
    box.exec();
}

// The windows go while the application object exists, also when start-up
// ends with an error.
class LongLivedWindowsScope {
public:
    LongLivedWindowsScope() = default;
    ~LongLivedWindowsScope() { destroyLongLivedWindows(); }
    LongLivedWindowsScope(const LongLivedWindowsScope&) = delete;
    LongLivedWindowsScope& operator=(const LongLivedWindowsScope&) = delete;
};

// Set while the event loop runs: an exit() from inside it (Qt's own, when
// the connection to the display breaks) finds it set.
bool loopRunning = false;

// Qt ends the process with exit() when the display goes away, in the middle
// of the event loop: the windows, the business layer and the card thread
// are still there, and the static objects' destructors that exit() runs
// would meet them half torn down. Handled here first: the session ends as
// it does on a signal, and the process ends without those destructors.
void endAfterDisplayLoss()
{
    if (!loopRunning)
        return;
    loopRunning = false;
    std::fprintf(stderr, "datacard: the display went away; the program ends\n");
    if (TMainform* main = Windows().Mainform.get())
        main->endSession();
    endCardClient(std::chrono::milliseconds(TMainform::ExitCardTimeMs + 500));
    ShutdownBusinessLayer();
    std::_Exit(EXIT_FAILURE);
}

int runWindows(QApplication& app, const QString& caption)
{
    // The start screen shows only with a skin; without one the main window
    // shows as soon as the loop runs.
    TStartForm* start = startSkinAndStartScreen();
    app.setApplicationDisplayName(caption);
    quitOnSignal();
    const LongLivedWindowsScope windows;
    createLongLivedWindows();
    destroySkinManager();

    TMainform* main = Windows().Mainform.get();
    if (start)
        main->setStartForm(start);
    else
        QMetaObject::invokeMethod(main, &QWidget::show, Qt::QueuedConnection);
    // The main window has loaded the settings and started the library: a
    // damaged settings file it found, a PC store it could not use, is told
    // once the loop runs.
    QTimer::singleShot(0, main, [main] { main->showStartupNotices(); });
    // Registered after every object it uses was made: it runs before their
    // destructors.
    static const bool handlerAdded = std::atexit(endAfterDisplayLoss) == 0;
    (void)handlerAdded;
    loopRunning = true;
    const int code = app.exec();
    loopRunning = false;
    // The main window has ended the session: the card thread gets the
    // exit's time to tell the card to stop, and no more.
    endCardClient(std::chrono::milliseconds(TMainform::ExitCardTimeMs + 500));
    return code;
}

// The windows' loop is over (or never ran): the box gets a loop of its own,
// which ends when the box is closed.
void showStartError(QApplication& app, const QString& text)
{
    std::fprintf(stderr, "datacard: %s\n", qPrintable(text));
    ShowMessage(nullptr, text, MsgIcon::Warning, [&app] { app.quit(); });
    app.exec();
}

} // namespace

void reportDamagedRecordFiles(QWidget* owner)
{
    if (const QString notice = damagedSettingsNotice(); !notice.isEmpty())
        ShowMessage(owner, notice, MsgIcon::Warning);
}

TStartForm* startSkinAndStartScreen()
{
    createSkinManager();
    enableSkinManager(1);
    if (!selectSkinSheet(FaceManager::OthersSheet))
        return nullptr;
    auto* start = new TStartForm;
    start->show();
    // Painted at once: the window creation that follows takes a while.
    start->repaint();
    QCoreApplication::processEvents();
    return start;
}

void setUpApplication(QApplication& app)
{
    app.setApplicationName(QStringLiteral("datacard"));
    // The installed desktop entry's name, which Wayland desktops match the
    // window to (X11 ones use StartupWMClass, the application name).
    app.setDesktopFileName(QStringLiteral("io.github.datacardcompanion.Datacard"));
    // With the main window in the tray, closing the about box or any other
    // last visible window must not end the program: it ends only through its
    // own exit, with the question and the guards for calls and data.
    app.setQuitOnLastWindowClosed(false);
}

int runDatacard(int argc, char** argv)
{
    // --help and --version answer before anything needs a display.
    if (const std::optional<int> exitCode = handleCommandLine(argc, argv))
        return *exitCode;
    // Where the files are is decided once, before anything reads one.
    DataPaths::setCurrent(
        DataPaths::detect(RunFolder::executableFolder(), QProcessEnvironment::systemEnvironment()));
    QString folderError;
    if (!UserFiles::prepare(DataPaths::current(), &folderError))
        std::fprintf(stderr, "datacard: %s\n", qPrintable(folderError));
    SessionBus::neverAutolaunch();
    QApplication app(argc, argv);
    setUpApplication(app);

    const QString caption = langText("Main_Title_LAB_STR");
    const QString runOnce = langText("PUB_MSG_STR_RunOnce");

    SingleInstance guard(QString::fromLatin1(SingleInstanceName));
    if (!guard.acquire()) {
        showRunOnce(caption, runOnce);
        return 0;
    }
    // Saves cut off by a crash or a kill leave their temporary files; only
    // while this copy holds the guard can none of them be a save under way.
    if (guard.isHeld())
        RecordFile::removeLeftovers(QDir(DataPaths::current().settingsFolder()).absolutePath(), RecordFileNames());

    try {
        runWindows(app, caption);
    } catch (const std::exception& error) {
        showStartError(app, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        showStartError(app, QStringLiteral("Unknown error"));
    }
    return 0;
}
