#pragma once

#include <QString>
#include <QStringList>

// The one-copy-per-session guard: an flock on a file in a folder that only
// this user can enter, held for the life of the process. The kernel drops the
// lock when the process ends however it ends, so a crash never blocks the
// next start, and what the file holds does not matter.
//
// The folder is the session's runtime folder ($XDG_RUNTIME_DIR), else
// <temp>/datacard-<uid>, else a folder under the user's cache folder. A
// folder is used only when it is a real folder (not a link) owned by this
// user and closed to everybody else, so another user can neither hold the
// lock nor remove it. When no such folder can be had the program runs
// unguarded and says so: nobody else can keep it from starting.
class SingleInstance {
public:
    // `name` identifies the program; `folder`, when given, is the only
    // folder tried (it is checked like the others).
    explicit SingleInstance(const QString& name, const QString& folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this copy may run: it holds the guard, or there is no safe
    // place for one. False only while another copy holds the guard.
    bool acquire();
    bool isHeld() const { return fd_ >= 0; }
    // The lock file; empty when no private folder was found.
    QString lockPath() const { return path_; }

    // Why `folder` may not hold the lock; empty when it may: it must be a
    // folder (not a link to one) owned by this user without any access for
    // group or others.
    static QString privateFolderProblem(const QString& folder);

private:
    QString path_;
    int fd_ = -1;
};
