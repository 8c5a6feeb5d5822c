#pragma once

#include <QProcessEnvironment>
#include <QString>

// Where the program's files are, decided once at start.
//
// Run folder (the build's run/ folder, or any folder the program was copied
// to): the program makes its own folder the working folder, and every file,
// shipped or the user's, is relative to it, as "./allconfig.ran".
//
// Installed (bin/datacard beside share/datacard under a prefix): the prefix
// is read-only. The shipped files (language, pictures, sounds, help, the
// virtual card's scenarios) are read from share/datacard; the files the
// user changes live in the user's own folders:
//   $XDG_CONFIG_HOME/datacard/  settings records, profiles, card.ini, update.ini
//   $XDG_DATA_HOME/datacard/    the library's database
// seeded on first start from share/datacard/factory (UserFiles).
class DataPaths {
public:
    enum class Mode { RunFolder, Installed };

    // The folder name below the XDG folders and below share/.
    static constexpr const char* ProgramName = "datacard";

    // Every file relative to the working folder.
    static DataPaths runFolder();
    // The installed layout: shipped files in `resourceFolder`, the user's in
    // the program's folders below the XDG base folders given.
    static DataPaths installed(const QString& resourceFolder, const QString& configHome, const QString& dataHome);
    // Installed when `executableFolder` is a "bin" folder with
    // "../share/datacard" beside it; the XDG base folders come from
    // `environment` (unset or relative: ~/.config and ~/.local/share).
    static DataPaths detect(const QString& executableFolder, const QProcessEnvironment& environment);

    Mode mode() const { return mode_; }
    bool isInstalled() const { return mode_ == Mode::Installed; }

    // A settings file the user changes: records, profiles, card.ini.
    QString settingsFile(const QString& name) const;
    // A data file the program keeps for the user: the library's database.
    QString dataFile(const QString& name) const;
    // A shipped, read-only file or folder ("language", "resource/image/...").
    // An absolute path is returned as it is.
    QString resource(const QString& relative) const;

    // "." in the run folder, else the user's folders.
    const QString& settingsFolder() const { return settingsFolder_; }
    const QString& dataFolder() const { return dataFolder_; }
    // The shipped files as an absolute folder, for what must not depend on
    // the working folder (help pages handed to the desktop, sound files):
    // the executable's folder when run from a run folder.
    QString programFolder() const;
    // The shipped factory copies of the user's files; empty in a run folder,
    // where the build puts them in place itself.
    QString factoryFolder() const;

    // The layout the program uses; the run folder until start-up sets another.
    static const DataPaths& current();
    static void setCurrent(const DataPaths& paths);

private:
    Mode mode_ = Mode::RunFolder;
    QString resourceFolder_ = QStringLiteral(".");
    QString settingsFolder_ = QStringLiteral(".");
    QString dataFolder_ = QStringLiteral(".");
};
