#pragma once

#include <QString>
#include <QStringList>

class DataPaths;

// The user's own folders at start-up.
namespace UserFiles {

// Caps on what seeding takes from the factory folder: shipped settings are
// a few small files.
constexpr int MaxFactoryFiles = 64;
constexpr qint64 MaxFactoryFileBytes = 1024 * 1024;

// Run folder: enters the executable's folder, as the program always did.
// Installed: makes the user's settings and data folders (0700 where they
// are made), copies the factory files the user has not got into the
// settings folder (seed), and enters the settings folder, so that nothing
// is ever written below the read-only prefix. False, with `error` set, when
// a folder cannot be made or entered; the program then runs without saving.
bool prepare(const DataPaths& paths, QString* error = nullptr);

// Copies each regular file of `factoryFolder` that `targetFolder` does not
// hold into it. A name the user already has, as a file, a link (even a
// broken one) or anything else, is never replaced; what is not a regular
// file in the factory folder, or is larger than the cap, is not read. Each
// copy appears whole or not at all. Returns the names copied.
QStringList seed(const QString& factoryFolder, const QString& targetFolder);

} // namespace UserFiles
