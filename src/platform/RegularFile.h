#pragma once

#include <QByteArray>
#include <QString>

// The one way the program reads a file: only a regular file is ever read.
// A FIFO, device, socket or folder (or a link to one) is refused without
// blocking and without reading a byte, so a FIFO cannot hang start-up and a
// link to /dev/zero cannot fill memory; every file is read up to a size cap
// that fits its kind. Refusals are logged with the file's name; a missing
// file is not, since most of the program's files are optional.
namespace RegularFile {

enum class Status {
    Ok,
    Missing,    // no such file
    NotRegular, // a FIFO, device, socket or folder
    TooLarge,   // larger than the caller's cap
    Unreadable, // no permission, or a read error
};

// Reads the whole file when it is a regular file of at most maxBytes bytes;
// `bytes` is empty unless the result is Ok.
Status readAll(const QString& path, qint64 maxBytes, QByteArray* bytes);

// Reads up to `size` bytes at `offset`; fewer when the file ends first (none
// when it ends before the offset). `fileSize`, when given, receives the
// size of the file.
Status readRange(const QString& path, qint64 offset, qint64 size, QByteArray* bytes,
                 qint64* fileSize = nullptr);

} // namespace RegularFile
