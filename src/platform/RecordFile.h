#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>

// Fixed-size binary record files: no header, read and written whole.
namespace RecordFile {

enum class ReadResult {
    Ok,         // the file holds exactly one record
    CannotOpen, // missing or unreadable
    Damaged,    // the wrong size, or not a regular file at all
};

// Reads the record whole. Anything but Ok leaves the record all zero: a
// file of the wrong size is not a record of this kind, and none of its bytes
// is taken.
ReadResult read(const QString& path, void* record, std::size_t size);

// Who may read a written file: Shared follows the umask like any file;
// OwnerOnly (0600) is for files that hold a password.
enum class Access { Shared, OwnerOnly };

// Replaces the file with `size` bytes. The bytes go to a temporary file in
// the same folder ("<file name>.XXXXXX") that is renamed over the old one,
// so a failed or interrupted save leaves the previous file whole. The
// temporary file is private from its creation, so an OwnerOnly file is never
// readable by others, not even while it is written.
bool write(const QString& path, const void* record, std::size_t size, Access access = Access::Shared);

// Reads `size` bytes at `offset` of an existing regular file without reading
// the rest; what the file does not hold is zero.
bool readAt(const QString& path, std::size_t offset, void* data, std::size_t size);

// Moves a damaged file aside to "<file name>.damaged-<date>-<time>", never
// over an earlier kept copy, and notes it for takeKeptAside(). Returns the
// new path, or an empty text when the file could not be moved.
QString keepAside(const QString& path);
// The files kept aside since the last call, oldest first; the list is
// emptied, so each is reported once.
QStringList takeKeptAside();

// Removes the temporary files that writes interrupted by a crash or a kill
// left in `folder`: only "<name>.XXXXXX" for the given record file names,
// and only regular files owned by this user. Returns how many were removed.
// Call it while no save can be running (at start-up, under the one-copy
// guard).
int removeLeftovers(const QString& folder, const QStringList& recordNames);

} // namespace RecordFile
