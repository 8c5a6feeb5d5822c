#include "app/Startup.h"
#include "config/AllConfigFile.h"
#include "config/VolumeConfig.h"
#include "MessageBoxRecording.h"
#include "platform/RecordFile.h"
#include "SpecialFiles.h"
#include "TempFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Copies the built program and its language file into a folder of its own,
// so running it leaves the build's run folder untouched.
QString installProgram(const TempFolder& dir)
{
    const QString exe = dir.file("app/datacard");
    QDir().mkpath(dir.file("app/language"));
    QFile::copy(QStringLiteral(DATACARD_RUN_DIR "/datacard"), exe);
    QFile::copy(QStringLiteral(DATACARD_SOURCE_DIR "/resources/language/English.dll"),
                dir.file("app/language/English.dll"));
    return exe;
}

// The environment of a started copy: offscreen, with a runtime folder of its
// own that is private, as a session's runtime folder is.
QProcessEnvironment programEnvironment(const TempFolder& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", dir.file("runtime"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(dir.file("runtime"));
    ::chmod(QFile::encodeName(dir.file("runtime")).constData(), 0700);
    return env;
}

bool waitFor(const std::function<bool()>& condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

TEST(Startup, SecondCopyShowsRunOnceAndEndsWithZero)
{
    TempFolder dir;
    const QString exe = installProgram(dir);
    const QProcessEnvironment env = programEnvironment(dir);

    QProcess first;
    first.setProcessEnvironment(env);
    first.setWorkingDirectory(dir.path()); // the program finds its own folder
    first.start(exe);
    ASSERT_TRUE(first.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return !QDir(dir.file("runtime")).entryList({"datacard-*.lock"}).isEmpty(); }, 10000))
        << "the first copy takes the guard";

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(exe);
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QString said = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(said.contains("Datacard Companion: ")) << said.toStdString();
    EXPECT_FALSE(said.contains("NOTHING")) << said.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running) << "the first copy is left alone";

    // The session ending (SIGTERM) ends the program in order: the settings
    // are written on the way out.
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(QFileInfo(dir.file("app/allconfig.ran")).size(), 4056);

    // With the first copy gone the guard is free again.
    QProcess third;
    third.setProcessEnvironment(env);
    third.start(exe);
    ASSERT_TRUE(third.waitForStarted());
    EXPECT_FALSE(third.waitForFinished(1500)) << "the third copy runs";
    third.terminate();
    third.waitForFinished(5000);
}

bool guardTaken(const TempFolder& dir)
{
    return !QDir(dir.file("runtime")).entryList({"datacard-*.lock"}).isEmpty();
}

TEST(Startup, StartsAndEndsInOrderWhenItsFilesAreFifos)
{
    // Read as plain files, a FIFO as the card's settings or the general
    // settings would hang start-up before the message loop, deaf to SIGTERM.
    TempFolder dir;
    const QString exe = installProgram(dir);
    ASSERT_TRUE(special::makeFifo(dir.file("app/card.ini")));
    ASSERT_TRUE(special::makeFifo(dir.file("app/allconfig.ran")));
    QProcess program;
    program.setProcessEnvironment(programEnvironment(dir));
    program.start(exe);
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return guardTaken(dir); }, 10000));
    EXPECT_FALSE(program.waitForFinished(1500)) << "it runs";
    program.terminate();
    const bool ended = program.waitForFinished(10000);
    if (!ended) {
        program.kill();
        program.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "SIGTERM ends it";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The FIFO was kept aside as a damaged settings file; the settings
    // written on the way out are a whole record.
    EXPECT_EQ(QDir(dir.file("app")).entryList({"allconfig.ran.damaged-*"}, QDir::System).size(), 1);
    EXPECT_EQ(QFileInfo(dir.file("app/allconfig.ran")).size(), 4056);
    EXPECT_TRUE(QFileInfo(dir.file("app/allconfig.ran")).isFile());
}

TEST(Startup, RemovesTheTemporariesOfCutOffSaves)
{
    TempFolder dir;
    const QString exe = installProgram(dir);
    for (const char* name : {"allconfig.ran.Q8xk2P", "volconfig.ran.0aZ9bY", "allconfig.ran.keep"})
        dir.write(QStringLiteral("app/") + name, "partial");
    QProcess program;
    program.setProcessEnvironment(programEnvironment(dir));
    program.start(exe);
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return guardTaken(dir); }, 10000));
    EXPECT_TRUE(waitFor([&] { return !QFile::exists(dir.file("app/allconfig.ran.Q8xk2P")); }, 10000));
    EXPECT_FALSE(QFile::exists(dir.file("app/volconfig.ran.0aZ9bY")));
    EXPECT_TRUE(QFile::exists(dir.file("app/allconfig.ran.keep"))) << "not a save's temporary";
    program.terminate();
    if (!program.waitForFinished(10000))
        program.kill();
}

TEST(Startup, DamagedSettingsAreToldOnceInOneBox)
{
    useShippedLanguage();
    TempFolder dir;
    RecordFile::takeKeptAside();
    dir.write("allconfig.ran", QByteArray(100, 'x'));
    dir.write("volconfig.ran", QByteArray(3, 'x'));
    AllConfigFile settings;
    settings.load();
    VolumeConfig().read();

    MessageBoxRecording recording;
    reportDamagedRecordFiles(nullptr);
    ASSERT_EQ(recording.boxes.size(), 1u);
    const RecordedBox& box = recording.boxes[0];
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_EQ(box.mode, MsgButtonMode::MSG_BUTTON_SINGLE);
    EXPECT_TRUE(box.text.startsWith(langText("PUB_MSG_STR_SettingsDamaged"))) << box.text.toStdString();
    EXPECT_NE(langText("PUB_MSG_STR_SettingsDamaged"), "NOTHING");
    EXPECT_TRUE(box.text.contains("allconfig.ran.damaged-")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("volconfig.ran.damaged-")) << box.text.toStdString();

    reportDamagedRecordFiles(nullptr);
    EXPECT_EQ(recording.boxes.size(), 1u) << "told once";
}

// A started copy on the virtual card with the PIN request off, so that the
// status row reads the card all the time; its control socket answers.
class RunningOnVirtualCard {
public:
    explicit RunningOnVirtualCard(const QProcessEnvironment& env)
    {
        const QString exe = installProgram(dir);
        QFile shipped(QStringLiteral(DATACARD_SOURCE_DIR "/resources/virtualcard-scenarios/default.json"));
        shipped.open(QIODevice::ReadOnly);
        QJsonObject scenario = QJsonDocument::fromJson(shipped.readAll()).object();
        QJsonObject sim = scenario["sim"].toObject();
        sim["pinEnabled"] = false;
        scenario["sim"] = sim;
        dir.write("app/nopin.json", QJsonDocument(scenario).toJson());
        dir.write("app/card.ini", "[Card]\nPort=virtual\nScenario=./nopin.json\n");
        QProcessEnvironment withRuntime = env;
        withRuntime.insert("XDG_RUNTIME_DIR", dir.file("runtime"));
        QDir().mkpath(dir.file("runtime"));
        ::chmod(QFile::encodeName(dir.file("runtime")).constData(), 0700);
        program.setProcessEnvironment(withRuntime);
        // What it says goes to the test's own output, where a failure shows it.
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(exe);
    }
    ~RunningOnVirtualCard()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }
    // One line to the card's control socket; its reply, empty without one.
    std::string control(const std::string& line)
    {
        const QStringList found = QDir(dir.file("runtime")).entryList({"virtualcard-*"}, QDir::Dirs);
        if (found.isEmpty())
            return {};
        const std::string path = (dir.file("runtime") + "/" + found.front() + "/control").toStdString();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        std::string reply;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const std::string sent = line + "\n";
            if (::write(fd, sent.data(), sent.size()) == static_cast<ssize_t>(sent.size())) {
                char buffer[4096];
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0)
                    reply.assign(buffer, static_cast<std::size_t>(n));
            }
        }
        ::close(fd);
        return reply;
    }
    double commandLines()
    {
        const std::string reply = control("state");
        const std::size_t start = reply.find('{');
        if (start == std::string::npos)
            return -1;
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(start))).object()["commandLines"].toDouble();
    }
    // The card answers nothing for ten minutes from now on, and has been
    // asked something since: a command of the program waits for it (the
    // card is still being brought up, or the status row reads it).
    bool cardHoldsACommand()
    {
        if (!waitFor([&] { return commandLines() >= 0 || program.state() == QProcess::NotRunning; }, 20000)
            || program.state() == QProcess::NotRunning)
            return false;
        // Counted before the fault: once the card holds a line it counts no
        // other until it answers (they wait in its receive buffer).
        const double before = commandLines();
        if (control("fault slow 600000").rfind("OK", 0) != 0)
            return false;
        return waitFor([&] { return commandLines() > before; }, 20000);
    }

    TempFolder dir;
    QProcess program;
};

// However late the card answers, the program's end waits only its own
// short time for it: a signal ends it with 0 and the settings written.
TEST(Startup, ASignalEndsTheProgramWhileTheCardHoldsACommand)
{
    TempFolder settingsDir;
    RunningOnVirtualCard running(programEnvironment(settingsDir));
    ASSERT_TRUE(running.program.waitForStarted());
    ASSERT_TRUE(running.cardHoldsACommand());
    QFile::remove(running.dir.file("app/allconfig.ran"));

    running.program.terminate();
    // Far less than the ten minutes the card would take.
    ASSERT_TRUE(running.program.waitForFinished(60000));
    EXPECT_EQ(running.program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.program.exitCode(), 0);
    EXPECT_EQ(QFileInfo(running.dir.file("app/allconfig.ran")).size(), 4056) << "written on the way out";
}

// The X server goes away while the card holds a command: the program ends
// by itself, without a crash, and saves its settings first.
// An X server of the test's own, on a display nobody has.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return;
        // No socket and no lock of an X server for this number.
        number_ = 90 + static_cast<int>(::getpid() % 100);
        while (QFile::exists(socket()) || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number_)))
            ++number_;
        server.start(QStringLiteral("Xvfb"), {name(), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        started_ = server.waitForStarted() && waitFor([&] { return QFile::exists(socket()); }, 10000);
    }
    ~VirtualDisplay() { end(); }
    bool started() const { return started_; }
    QString name() const { return QStringLiteral(":%1").arg(number_); }
    // Ended as a session's X server ends, cleaning up after itself.
    void end()
    {
        if (server.state() == QProcess::NotRunning)
            return;
        server.terminate();
        server.waitForFinished(5000);
    }
    // The environment of a copy drawn on this display.
    QProcessEnvironment environment(const TempFolder& dir) const
    {
        QProcessEnvironment env = programEnvironment(dir);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", name());
        return env;
    }

private:
    QString socket() const { return QStringLiteral("/tmp/.X11-unix/X%1").arg(number_); }
    QProcess server;
    int number_ = 0;
    bool started_ = false;
};

// The processes whose environment names this display and that run the
// D-Bus launcher or a bus daemon: a bus launched for the program's sake.
QStringList busesLaunchedOn(const QString& display)
{
    QStringList found;
    const QByteArray wanted = "DISPLAY=" + display.toLatin1();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !environ.open(QIODevice::ReadOnly))
            continue;
        const QByteArray command = cmdline.readAll();
        if (!command.contains("dbus-launch") && !command.contains("dbus-daemon"))
            continue;
        if (environ.readAll().split('\0').contains(wanted))
            found << QString::fromLatin1(QByteArray(command).replace('\0', ' '));
    }
    return found;
}

TEST(Startup, LosingTheDisplayEndsTheProgramCleanly)
{
    VirtualDisplay display;
    if (!display.started())
        GTEST_SKIP() << "no Xvfb on this machine";
    TempFolder settingsDir;
    RunningOnVirtualCard running(display.environment(settingsDir));
    ASSERT_TRUE(running.program.waitForStarted());
    ASSERT_TRUE(running.cardHoldsACommand());
    QFile::remove(running.dir.file("app/allconfig.ran"));

    display.end();
    ASSERT_TRUE(running.program.waitForFinished(60000));
    EXPECT_EQ(running.program.exitStatus(), QProcess::NormalExit) << "no crash";
    EXPECT_EQ(running.program.exitCode(), 1) << "ended for the lost display";
    EXPECT_EQ(QFileInfo(running.dir.file("app/allconfig.ran")).size(), 4056) << "written on the way out";
}

// Started on a display without a session bus, the program launches none:
// a launched bus would outlive it, one more at every start.
TEST(Startup, NoSessionBusIsLaunchedWhereNoneExists)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty())
        GTEST_SKIP() << "no D-Bus launcher on this machine: nothing could be launched";
    VirtualDisplay display;
    if (!display.started())
        GTEST_SKIP() << "no Xvfb on this machine";
    TempFolder settingsDir;
    QProcessEnvironment env = display.environment(settingsDir);
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    RunningOnVirtualCard running(env);
    ASSERT_TRUE(running.program.waitForStarted());
    // Up with its tray and windows: every use of the bus is behind it.
    ASSERT_TRUE(running.cardHoldsACommand());
    EXPECT_EQ(busesLaunchedOn(display.name()), QStringList());
    running.program.terminate();
    ASSERT_TRUE(running.program.waitForFinished(60000));
    EXPECT_EQ(busesLaunchedOn(display.name()), QStringList());
}

// With the main window in the tray, closing the last visible window (the
// about box) leaves the program running; before, the application quit.
TEST(Startup, ClosingTheLastVisibleWindowDoesNotEndTheProgram)
{
    // Counts the application's quits and keeps them from ending the loop.
    struct QuitsSeen : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() != QEvent::Quit)
                return false;
            ++quits;
            return true;
        }
        int quits = 0;
    };
    const QString name = QCoreApplication::applicationName();
    const QString desktopName = QGuiApplication::desktopFileName();
    for (const bool setUp : {false, true}) {
        qApp->setQuitOnLastWindowClosed(true);
        if (setUp)
            setUpApplication(*qApp);
        QuitsSeen seen;
        qApp->installEventFilter(&seen);
        QWidget mainWindow; // hidden in the tray
        QWidget about;
        about.show();
        QTimer::singleShot(0, &about, [&about] {
            about.close();
            // Two rounds of the loop later, with what the close posted handled.
            QMetaObject::invokeMethod(qApp, [] {
                QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(7); }, Qt::QueuedConnection);
            }, Qt::QueuedConnection);
        });
        EXPECT_EQ(QCoreApplication::exec(), 7);
        qApp->removeEventFilter(&seen);
        EXPECT_EQ(seen.quits, setUp ? 0 : 1) << (setUp ? "set up as the program is" : "Qt's default, for contrast");
    }
    QCoreApplication::setApplicationName(name);
    QGuiApplication::setDesktopFileName(desktopName);
}

} // namespace
