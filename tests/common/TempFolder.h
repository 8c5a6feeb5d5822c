#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A temporary folder made the working folder for the life of the object, so
// code that uses the program's relative paths ("./allconfig.ran") runs on
// its own files. The previous working folder is restored afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    // Writes bytes to a file below the folder, creating sub-folders.
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

private:
    QTemporaryDir dir_;
    QString previous_;
};
