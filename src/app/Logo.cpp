/*
 * Reads one of two logo bitmaps from the resource folder with kMaxLogoBytes as the limit and
 * decodes it. Any read status other than Ok, or a failed decode, leaves the pixmap null.
 */
#include "app/Logo.h"

#include "platform/DataPaths.h"
#include "platform/RegularFile.h"

namespace {
// The shipped logos have a few kilobytes.
constexpr qint64 kMaxLogoBytes = 1024 * 1024;
} // namespace

QPixmap loadLogo(LogoKind kind)
{
    const char* file = kind == LogoKind::Small ? "resource/image/logo/lumoMinLogo.bmp"
                                               : "resource/image/logo/lumoMaxLogo.bmp";
    QPixmap logo;
    QByteArray bytes;
    if (RegularFile::readAll(DataPaths::current().resource(QString::fromLatin1(file)), kMaxLogoBytes, &bytes) == RegularFile::Status::Ok)
        logo.loadFromData(bytes);
    return logo;
}
