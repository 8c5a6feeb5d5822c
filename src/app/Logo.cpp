#include "Logo.h"

QPixmap LoadLogo(LogoKind kind)
{
    const char* file = kind == LogoKind::Small ? "resource/image/logo/lumoMinLogo.bmp"
                                               : "resource/image/logo/lumoMaxLogo.bmp";
    QPixmap logo;
    logo.load(QString::fromLatin1(file));
    return logo;
}
