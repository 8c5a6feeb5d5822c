#include "platform/DataPaths.h"

#include "platform/RunFolder.h"

#include <QDir>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

#ifndef DATACARD_SHARE_FROM_BIN
#define DATACARD_SHARE_FROM_BIN "../share/datacard"
#endif

namespace {

DataPaths& currentPaths()
{
    static DataPaths paths = DataPaths::runFolder();
    return paths;
}

QString homeFolder(const QProcessEnvironment& environment)
{
    const QString home = environment.value(QStringLiteral("HOME"));
    if (QDir::isAbsolutePath(home))
        return home;
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir ? QString::fromLocal8Bit(user->pw_dir) : QDir::rootPath();
}

// The XDG base folder in `variable`; the XDG rule ignores a relative one.
QString xdgFolder(const QProcessEnvironment& environment, const char* variable, const char* fallbackBelowHome)
{
    const QString value = environment.value(QString::fromLatin1(variable));
    if (QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(homeFolder(environment) + QLatin1Char('/') + QLatin1String(fallbackBelowHome));
}

} // namespace

DataPaths DataPaths::runFolder()
{
    return DataPaths();
}

DataPaths DataPaths::installed(const QString& resourceFolder, const QString& configHome, const QString& dataHome)
{
    DataPaths paths;
    paths.mode_ = Mode::Installed;
    paths.resourceFolder_ = QDir::cleanPath(resourceFolder);
    paths.settingsFolder_ = QDir::cleanPath(configHome + QLatin1Char('/') + QLatin1String(ProgramName));
    paths.dataFolder_ = QDir::cleanPath(dataHome + QLatin1Char('/') + QLatin1String(ProgramName));
    return paths;
}

DataPaths DataPaths::detect(const QString& executableFolder, const QProcessEnvironment& environment)
{
    const QString share = QDir::cleanPath(executableFolder + QStringLiteral("/" DATACARD_SHARE_FROM_BIN));
    if (QFileInfo(executableFolder).fileName() != QLatin1String("bin") || !QFileInfo(share).isDir())
        return runFolder();
    return installed(share, xdgFolder(environment, "XDG_CONFIG_HOME", ".config"),
                     xdgFolder(environment, "XDG_DATA_HOME", ".local/share"));
}

QString DataPaths::settingsFile(const QString& name) const
{
    return settingsFolder_ + QLatin1Char('/') + name;
}

QString DataPaths::dataFile(const QString& name) const
{
    return dataFolder_ + QLatin1Char('/') + name;
}

QString DataPaths::resource(const QString& relative) const
{
    if (QDir::isAbsolutePath(relative))
        return relative;
    // The run folder keeps the names exactly as the program has always used
    // them ("./language", or whatever a card.ini says).
    if (mode_ == Mode::RunFolder)
        return relative.startsWith(QLatin1String("./")) ? relative : QStringLiteral("./") + relative;
    return QDir::cleanPath(resourceFolder_ + QLatin1Char('/') + relative);
}

QString DataPaths::programFolder() const
{
    return mode_ == Mode::RunFolder ? RunFolder::executableFolder() : resourceFolder_;
}

QString DataPaths::factoryFolder() const
{
    return mode_ == Mode::RunFolder ? QString() : resourceFolder_ + QStringLiteral("/factory");
}

const DataPaths& DataPaths::current()
{
    return currentPaths();
}

void DataPaths::setCurrent(const DataPaths& paths)
{
    currentPaths() = paths;
}
