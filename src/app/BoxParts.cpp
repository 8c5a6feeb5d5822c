/*
 * Builds the parts the small boxes share: CaptionBar::make parents a coloured, draggable title
 * image and the small logo to the box, and BoxText::make places a label and a read-only memo, both
 * hidden until BoxText::show picks one for each text. Every widget is a child of the box, so the
 * box frees them; the returned structs only point at them.
 */
#include "app/BoxParts.h"

#include "app/Logo.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TitleBarDrag.h"

#include <QLabel>
#include <QTextEdit>

CaptionBar CaptionBar::make(QWidget* box, int width)
{
    auto* image = new TYbBackImage(box);
    image->setObjectName(QStringLiteral("CaptionImage"));
    image->setGeometry(0, 0, width, Height);
    // Without auto-fill the palette's Window colour is not painted, so the accent would not show
    // behind the logo.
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

BoxText BoxText::make(QWidget* box, QRect labelPlace, QRect memoPlace)
{
    auto* label = new QLabel(box);
    label->setObjectName(QStringLiteral("MessageStrLabel"));
    label->setGeometry(labelPlace);
    label->setAlignment(Qt::AlignCenter);
    label->hide();

    auto* memo = new QTextEdit(box);
    memo->setObjectName(QStringLiteral("MessageMemo"));
    memo->setGeometry(memoPlace);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memo->hide();
    return {label, memo};
}

void BoxText::show(const QString& text, bool inLabel) const
{
    label->setVisible(inLabel);
    memo->setVisible(!inLabel);
    if (inLabel) {
        label->setText(text);
        memo->clear();
    } else {
        memo->setPlainText(text);
        memo->setAlignment(Qt::AlignCenter);
        label->clear();
    }
}
