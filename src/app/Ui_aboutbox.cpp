/*
 * Builds the about box by hand: labels are made by name, skinned, given their texts, and then
 * filled from the card client with the IMEI and, when allowed, the card's versions. Each card
 * answer may show rows that were hidden, so layoutRows stacks the visible caption and value pairs
 * from the top again after every change. The dialog is frameless and stays on top, and a mouse
 * release anywhere accepts it.
 */
#include "app/Ui_aboutbox.h"

#include "app/AboutVersions.h"
#include "app/CommandLine.h"
#include "app/Logo.h"
#include "business/CardRequest.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TYbUrlLabel.h"

#include <QLabel>
#include <QMouseEvent>

#include <array>

namespace {
// Rows start below the logo and the product name, which begin at 16 and are 32 pixels high.
constexpr int kRowsTop = 60;
constexpr int kRowHeight = 18;
constexpr int kCaptionLeft = 20;
constexpr int kCaptionWidth = 162;
constexpr int kValueLeft = 186;
// 380 − 186 − 10 = 184 pixels, which leaves a 10-pixel right margin.
constexpr int kValueWidth = TAboutBox::Width - kValueLeft - 10;

QLabel* makeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A text the library wrote into a buffer of `size` bytes, whether or not it
// ended it.
template <std::size_t N>
QString bufferText(const std::array<char, N>& buffer)
{
    // qstrnlen stops at the first NUL or at N, so a buffer filled to its end without a terminator
    // is still read only within its bounds.
    return QString::fromUtf8(buffer.data(), static_cast<int>(qstrnlen(buffer.data(), N)));
}

// Carries both texts of one software version query as a single answer.
struct SoftwareVersions {
    QString version;
    QString internal;
};
} // namespace

TAboutBox::TAboutBox(bool detailMode, bool mayAskCard, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog), detailMode_(detailMode)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setFixedSize(Width, Height);
    design::fillBackground(*this);

    // The background covers the whole box and is made first, so the labels made after it lie above
    // it.
    YbBackImage_Back = new TYbBackImage(this);
    YbBackImage_Back->setObjectName(QStringLiteral("YbBackImage_Back"));
    YbBackImage_Back->setGeometry(0, 0, Width, Height);

    LogoImage = makeLabel(this, "LogoImage");
    LogoImage->setGeometry(20, 16, 32, 32);
    LogoImage->setPixmap(loadLogo(LogoKind::Large));
    Label_ProductName = makeLabel(this, "Label_ProductName");
    Label_ProductName->setGeometry(62, 16, Width - 62 - 12, 32);
    QFont title = Label_ProductName->font();
    title.setPointSize(title.pointSize() + 5);
    title.setBold(true);
    Label_ProductName->setFont(title);

    Label_PCSoftwareVersionCaption = makeLabel(this, "Label_PCSoftwareVersionCaption");
    Label_PCSoftwareVersion = makeLabel(this, "Label_PCSoftwareVersion");
    Label_PCSoftwareInterVersionCaption = makeLabel(this, "Label_PCSoftwareInterVersionCaption");
    Label_PCSoftwareInterVersion = makeLabel(this, "Label_PCSoftwareInterVersion");
    Label_BoardSoftwareVersionCaption = makeLabel(this, "Label_BoardSoftwareVersionCaption");
    Label_BoardSoftwareVersion = makeLabel(this, "Label_BoardSoftwareVersion");
    Label_BoardSoftwareInterVersionCaption = makeLabel(this, "Label_BoardSoftwareInterVersionCaption");
    Label_BoardSoftwareInterVersion = makeLabel(this, "Label_BoardSoftwareInterVersion");
    Label_HardwareVersionCaption = makeLabel(this, "Label_HardwareVersionCaption");
    Label_HardwareVersion = makeLabel(this, "Label_HardwareVersion");
    Label_IMEI = makeLabel(this, "Label_IMEI");
    Label_IMEINumber = makeLabel(this, "Label_IMEINumber");
    Label_Copyright = makeLabel(this, "Label_Copyright");
    Label_Copyright->setGeometry(kCaptionLeft, Height - 30, Width - 2 * kCaptionLeft, 20);
    YbUrlLabel_HomePage = new TYbUrlLabel(this);
    YbUrlLabel_HomePage->setObjectName(QStringLiteral("YbUrlLabel_HomePage"));
    YbUrlLabel_HomePage->setGeometry(kValueLeft, Height - 30, kValueWidth, 20);
    YbUrlLabel_HomePage->hide();

    // The card's lines show only once the card has answered.
    for (QLabel* label : {Label_BoardSoftwareVersionCaption, Label_BoardSoftwareVersion,
                          Label_BoardSoftwareInterVersionCaption, Label_BoardSoftwareInterVersion,
                          Label_HardwareVersionCaption, Label_HardwareVersion})
        label->hide();
    // The PC internal version row is shown only in detail mode, and layoutRows skips it otherwise.
    Label_PCSoftwareInterVersionCaption->setVisible(detailMode);
    Label_PCSoftwareInterVersion->setVisible(detailMode);

    applySkin();
    setTexts();
    readImei();
    if (mayAskCard)
        readCardVersions();
    // The layout comes last, after the visibility set above, because visibility decides which rows
    // take places; each card answer calls it again.
    layoutRows();
}

void TAboutBox::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(YbBackImage_Back, "ABOUT.YBBACKIMAGE_BACK");
    applySkinTo(Label_ProductName, "ABOUT.LABEL_PRODUCTNAME");
    applySkinTo(Label_PCSoftwareVersionCaption, "ABOUT.LABEL_PCSOFTWAREVERSIONCAPTION");
    applySkinTo(Label_PCSoftwareVersion, "ABOUT.LABEL_PCSOFTWAREVERSION");
    applySkinTo(Label_PCSoftwareInterVersionCaption, "ABOUT.LABEL_PCSOFTWAREINTERVERSIONCAPTION");
    applySkinTo(Label_PCSoftwareInterVersion, "ABOUT.LABEL_PCSOFTWAREINTERVERSION");
    applySkinTo(Label_BoardSoftwareVersionCaption, "ABOUT.LABEL_BOARDSOFTWAREVERSIONCAPTION");
    applySkinTo(Label_BoardSoftwareVersion, "ABOUT.LABEL_BOARDSOFTWAREVERSION");
    applySkinTo(Label_BoardSoftwareInterVersionCaption, "ABOUT.LABEL_BOARDSOFTWAREINTERVERSIONCAPTION");
    applySkinTo(Label_BoardSoftwareInterVersion, "ABOUT.LABEL_BOARDSOFTWAREINTERVERSION");
    applySkinTo(Label_HardwareVersionCaption, "ABOUT.LABEL_HARDWAREVERSIONCAPTION");
    applySkinTo(Label_HardwareVersion, "ABOUT.LABEL_HARDWAREVERSION");
    applySkinTo(Label_IMEI, "ABOUT.LABEL_IMEI");
    applySkinTo(Label_IMEINumber, "ABOUT.LABEL_IMEINUMBER");
    applySkinTo(Label_Copyright, "ABOUT.LABEL_COPYRIGHT");
    applySkinTo(YbUrlLabel_HomePage, "ABOUT.YBURLLABEL_HOMEPAGE");
}

void TAboutBox::setTexts()
{
    Label_ProductName->setText(langText("Main_Title_LAB_STR"));
    Label_PCSoftwareVersionCaption->setText(langText("Main_PCSOFTVER_CAP_STR"));
    // One version everywhere, the build's, as --version tells it; the
    // language file's version texts are not shown.
    Label_PCSoftwareVersion->setText(QString::fromLatin1(programVersion()));
    Label_PCSoftwareInterVersionCaption->setText(langText("Main_PCSOFTINTERVER_CAP_STR"));
    // The internal version row shows the same build version, but only in detail mode.
    Label_PCSoftwareInterVersion->setText(QString::fromLatin1(programVersion()));
    Label_BoardSoftwareVersionCaption->setText(langText("Main_BDSOFTVER_CAP_STR"));
    Label_BoardSoftwareInterVersionCaption->setText(langText("Main_BDSOFTINTERVER_CAP_STR"));
    Label_HardwareVersionCaption->setText(langText("Main_HARDVER_CAP_STR"));
    Label_Copyright->setText(langText("Main_COPYRIGHT_STR"));
}

void TAboutBox::readImei()
{
    // Without an IMEI the caption goes too, so the line is empty until the
    // card answered.
    Label_IMEI->clear();
    Label_IMEINumber->clear();
    askCard(this, [] {
        std::array<char, MecImeiSize> imei{};
        const MecCode code = MEC_QueryImei(imei.data());
        return std::tuple{code, code == mec::Ok ? bufferText(imei) : QString()};
    }, CardDone<QString>([this](MecCode, const QString& number) {
        // A failed query gives an empty number, which leaves both IMEI labels empty; the caption
        // is set only together with a number.
        Label_IMEI->setText(number.isEmpty() ? QString() : langText("PUB_IMEI_NUMBER"));
        Label_IMEINumber->setText(number);
    }));
}

void TAboutBox::readCardVersions()
{
    // The software and board versions are two separate queries, so either row can appear alone, in
    // whichever order the answers come.
    askCard(this, [] {
        std::array<char, MecVersionSize> version{};
        std::array<char, MecVersionSize> internal{};
        const MecCode code = MEC_GetSoftwareVersion(version.data(), internal.data());
        return std::tuple{code, SoftwareVersions{bufferText(version), bufferText(internal)}};
    }, CardDone<SoftwareVersions>([this](MecCode code, const SoftwareVersions& software) {
        // A failed query leaves these rows hidden, as the constructor set them.
        if (code != mec::Ok)
            return;
        Label_BoardSoftwareVersion->setText(software.version);
        Label_BoardSoftwareVersionCaption->show();
        Label_BoardSoftwareVersion->show();
        // The internal board version is shown only in detail mode, in the form that
        // shownInternalVersion gives it.
        if (detailMode_) {
            Label_BoardSoftwareInterVersion->setText(shownInternalVersion(software.internal));
            Label_BoardSoftwareInterVersionCaption->show();
            Label_BoardSoftwareInterVersion->show();
        }
        // The rows just shown need places, so the layout is done again.
        layoutRows();
    }));
    askCard(this, [] {
        std::array<char, MecVersionSize> board{};
        const MecCode code = MEC_GetBoardVersion(board.data());
        return std::tuple{code, bufferText(board)};
    }, CardDone<QString>([this](MecCode code, const QString& board) {
        if (code != mec::Ok)
            return;
        Label_HardwareVersion->setText(board);
        Label_HardwareVersionCaption->show();
        Label_HardwareVersion->show();
        layoutRows();
    }));
}

void TAboutBox::layoutRows()
{
    // The lines that are shown follow each other without gaps.
    const std::pair<QLabel*, QLabel*> rows[] = {
        {Label_PCSoftwareVersionCaption, Label_PCSoftwareVersion},
        {Label_PCSoftwareInterVersionCaption, Label_PCSoftwareInterVersion},
        {Label_BoardSoftwareVersionCaption, Label_BoardSoftwareVersion},
        {Label_BoardSoftwareInterVersionCaption, Label_BoardSoftwareInterVersion},
        {Label_HardwareVersionCaption, Label_HardwareVersion},
        {Label_IMEI, Label_IMEINumber},
    };
    // Each visible pair takes the next 18-pixel row. Outside detail mode, once both card answers
    // are in, the rows land at 60, 78, 96 and 114.
    int top = kRowsTop;
    for (const auto& [caption, value] : rows) {
        // Only the caption's visibility decides. The IMEI caption is cleared, never hidden, so the
        // IMEI row always keeps its place.
        if (caption->isHidden())
            continue;
        caption->setGeometry(kCaptionLeft, top, kCaptionWidth, kRowHeight);
        value->setGeometry(kValueLeft, top, kValueWidth, kRowHeight);
        top += kRowHeight;
    }
}

void TAboutBox::mousePressEvent(QMouseEvent* event)
{
    // The press is accepted so it goes no further; the box closes on the release.
    event->accept();
}

void TAboutBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Any release closes the box with result Accepted (1), wherever the click was.
    done(QDialog::Accepted);
}
