#include "app/Ui_startfrm.h"
#include "app/CommandLine.h"

#include "config/ResStringManager.h"
#include "skin/FaceManager.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TYbUrlLabel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace {
QLabel* makeLabel(QWidget* parent, const char* name, QRect place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    return label;
}
} // namespace

TStartForm::TStartForm(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("TStartForm"));
    setFixedSize(Width, Height);

    Image1 = new TImage(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, Width, 64);
    Image3 = new TImage(this);
    Image3->setObjectName(QStringLiteral("Image3"));
    Image3->setGeometry(0, 64, Width, 136);
    Image2 = new TImage(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(0, 200, Width, 42);
    Animate_Back = new QWidget(this);
    Animate_Back->setObjectName(QStringLiteral("Animate_Back"));
    Animate_Back->setGeometry(0, 64, Width, 136);

    Label_ProductName = makeLabel(this, "Label_ProductName", {24, 84, 340, 36});
    QFont title = Label_ProductName->font();
    title.setPointSize(title.pointSize() + 8);
    title.setBold(true);
    Label_ProductName->setFont(title);
    Label_PCSoftwareVersionCaption = makeLabel(this, "Label_PCSoftwareVersionCaption", {24, 128, 150, 20});
    Label_PCSoftwareVersion = makeLabel(this, "Label_PCSoftwareVersion", {176, 128, 180, 20});
    Label_Init = makeLabel(this, "Label_Init", {24, 160, 340, 20});
    Label_Copyright = makeLabel(this, "Label_Copyright", {24, 210, 340, 22});
    YbUrlLabel_HomePage = new TYbUrlLabel(this);
    YbUrlLabel_HomePage->setObjectName(QStringLiteral("YbUrlLabel_HomePage"));
    YbUrlLabel_HomePage->setGeometry(240, 210, 130, 22);

    applySkin();
    setTexts();
    Image3->show();
    Animate_Back->hide();
    YbUrlLabel_HomePage->hide();

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TStartForm::applySkin()
{
    applySkinTo(Label_Copyright, "START.LABEL_COPYRIGHT");
    applySkinTo(Label_ProductName, "START.LABEL_PRODUCTNAME");
    applySkinTo(Label_PCSoftwareVersionCaption, "START.LABEL_PCSPFTWAREVERSIONCAPTION");
    applySkinTo(Label_PCSoftwareVersion, "START.LABEL_PCSOFTWAREVERSION");
    applySkinTo(Label_Init, "START.LABEL_INIT");
    applySkinTo(YbUrlLabel_HomePage, "START.YBURLLABEL_HOMEPAGE");
    applySkinTo(Image1, "START.STARTUPIMAGE");
    applySkinTo(Image2, "START.STARTDOWNIMAGE");
    applySkinTo(Image3, "START.STARTMIDIMAGE");
}

void TStartForm::setTexts()
{
    Label_ProductName->setText(langText("Main_Title_LAB_STR"));
    Label_PCSoftwareVersionCaption->setText(langText("Main_PCSOFTVER_CAP_STR"));
    Label_PCSoftwareVersion->setText(QString::fromLatin1(programVersion()));
    Label_Copyright->setText(langText("Main_COPYRIGHT_STR"));
    Label_Init->setText(langText("Main_INIT_STR"));
}
