#pragma once

#include <QImage>
#include <QString>

// Decodes a skin picture sheet with libpng. A file that is not a PNG, is
// truncated or damaged, or is larger than MaxPixels gives an empty image;
// nothing is ever read or written outside the decoded rows.
namespace PngSheet {

constexpr long long MaxPixels = 4096LL * 4096LL;

QImage load(const QString& path);
QImage decode(const QByteArray& bytes);

} // namespace PngSheet
