#pragma once

#include <QImage>
#include <QString>

// Decodes a skin picture sheet with libpng. A file that is not a PNG, is
// truncated or damaged, is larger than MaxPixels or MaxFileBytes, or whose
// image data is out of proportion to its size gives an empty image; nothing
// is ever read or written outside the decoded rows.
namespace PngSheet {

constexpr long long MaxPixels = 4096LL * 4096LL;
// The shipped sheets have 9 and 29 kilobytes.
constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;
// Declared size (width * height * 4 bytes) per byte of file. The shipped
// sheets have 23 and 154; a sheet that claims more is refused before any of
// its data is inflated.
constexpr long long MaxBytesPerFileByte = 500;

QImage load(const QString& path);
QImage decode(const QByteArray& bytes);

// True when the image data inflates to no more than the header's width,
// height, depth and interlacing need. Inflating stops as soon as it passes
// that; the decoder would inflate data after the last row in full, and a
// megabyte of it can inflate to a gigabyte. False for anything that is not
// a PNG.
bool imageDataFitsHeader(const QByteArray& bytes);

} // namespace PngSheet
