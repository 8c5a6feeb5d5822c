#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// The one-copy-per-session guard: a lock file in the user's runtime folder,
// held for the life of the process. The operating system drops the lock of a
// process that died, so a crash never blocks the next start.
class SingleInstance {
public:
    // `name` identifies the program; `folder` defaults to the user's runtime
    // folder (per login session).
    explicit SingleInstance(const QString& name, const QString& folder = QString());

    // True when this process holds the guard; false when another copy does.
    bool acquire();
    QString lockPath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};
