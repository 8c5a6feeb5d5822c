#pragma once

// The settings of the outside updater, kept in "update.ini" in the user's
// settings folder, and when a scheduled update is due. The updater itself
// is another program: its path is the file's [CONFIG] Updater value, and
// with none set no update can start.

#include <QDate>
#include <QProcessEnvironment>
#include <QString>

struct UpdateConfig {
    enum Schedule { AtStart = 1, Weekly = 2, Monthly = 3 };

    bool useUpdate = false;
    bool useProxy = false;
    bool loginCheck = false;
    int schedule = Monthly;
    QString serverUrl;
    QString serverPort;
    QString proxyServer;
    QString proxyPort;
    QString proxyUserName;
    QString proxyPassword; // plain; scrambled in the file
    QString lastUpdateTime; // "yyyy.m.d", written by the updater
    QString updater;        // the updater's path; empty: none set up
};

class UpdateSettings {
public:
    static constexpr const char* FileName = "update.ini";
    // Values are read as into a 255-character buffer.
    static constexpr int ValueBuffer = 256;
    // The password's mask on even bytes; odd bytes take it shifted left.
    static constexpr unsigned char PasswordMask = 0x5A;

    // The file in the user's settings folder (DataPaths).
    UpdateSettings();
    explicit UpdateSettings(const QString& path);

    const QString& path() const { return path_; }

    // A server address gets its trailing "/".
    UpdateConfig load() const;
    // Every key the dialog edits; the updater's own keys stay as they are.
    bool save(const UpdateConfig& config) const;
    // UpdateNow: "1" when the user asked, "0" when the schedule did.
    bool setUpdateNow(bool byUser) const;

    static QString scramble(const QString& password);
    // Text that is not whole hexadecimal pairs gives an empty password.
    static QString unscramble(const QString& scrambled);

    // Whether a scheduled update is due today. A last update that is
    // missing, not a date or in the future counts as long ago: the
    // updater has not run as it should, so it is due.
    static bool isDue(int schedule, const QString& lastUpdateTime, const QDate& today);

    // The desktop's proxy as host and port, from http_proxy (or
    // HTTP_PROXY); false when there is none.
    static bool systemProxy(const QProcessEnvironment& environment, QString* host, QString* port);

private:
    QString path_;
};
