/*
 * Makes a QTemporaryDir the working folder from construction until destruction, then restores the
 * folder captured first; write and read work on files below it by name.
 */
#include "TempFolder.h"

#include <QFile>
#include <QFileInfo>

TempFolder::TempFolder() : previous_(QDir::currentPath())
{
    QDir::setCurrent(dir_.path());
}

TempFolder::~TempFolder()
{
    QDir::setCurrent(previous_);
}

void TempFolder::write(const QString& name, const QByteArray& bytes) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray TempFolder::read(const QString& name) const
{
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
