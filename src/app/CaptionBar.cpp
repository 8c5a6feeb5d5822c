/*
 * Builds a small box's title bar: an image strip across the top of `box`, filled with the accent
 * colour and draggable, with the small logo inside it; both widgets are children of the box, which
 * frees them.
 */
#include "app/CaptionBar.h"

#include "app/Logo.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TitleBarDrag.h"

#include <QLabel>

CaptionBar CaptionBar::make(QWidget* box, int width)
{
    auto* image = new TYbBackImage(box);
    image->setObjectName(QStringLiteral("CaptionImage"));
    image->setGeometry(0, 0, width, Height);
    image->setAutoFillBackground(true);
    QPalette palette = image->palette();
    palette.setColor(QPalette::Window, design::Accent);
    palette.setColor(QPalette::WindowText, Qt::white);
    image->setPalette(palette);
    TitleBarDrag::install(image);

    auto* logo = new QLabel(image);
    logo->setObjectName(QStringLiteral("LogoImage"));
    logo->setGeometry(5, 4, 80, 17);
    logo->setPixmap(loadLogo(LogoKind::Small));
    return {image, logo};
}
