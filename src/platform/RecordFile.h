#pragma once

#include <QString>

#include <cstddef>

// Fixed-size binary record files: no header, read and written whole.
namespace RecordFile {

// Reads up to `size` bytes into `record`; whatever the file does not hold is
// zero, and bytes beyond `size` are never read. False when the file cannot
// be opened (the record is then all zero).
bool read(const QString& path, void* record, std::size_t size);

// Replaces the file with `size` bytes. The bytes go to a temporary file in
// the same folder that is renamed over the old one, so a failed or
// interrupted save leaves the previous file whole.
bool write(const QString& path, const void* record, std::size_t size);

// Reads `size` bytes at `offset` of an existing file without reading the rest.
bool readAt(const QString& path, std::size_t offset, void* data, std::size_t size);

} // namespace RecordFile
