/*
 * Builds a frameless, always-on-top choice dialog with a title strip (logo and close glyph) over a
 * panel that stacks one button per offered item above a Cancel button. The constructor measures
 * the captions to choose one shared button width, lays out the title, panel and Cancel, creates
 * the item buttons through addItem, then moves Cancel below them and sizes the panel and window to
 * fit. Item buttons copy Cancel's look, so Cancel must be built and skinned before addItem runs. A
 * pick goes through choose, which records the index and accepts; Cancel ends with CancelResult and
 * the close glyph rejects. start shows the dialog without blocking and hands it to the runner
 * installed by setCallChoiceRunner.
 */
#include "calls/Ui_callhangupmsgdfm.h"

#include "app/Logo.h"
#include "calls/CallLog.h"
#include "config/ResStringManager.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"
#include "widgets/TImImage.h"
#include "widgets/TitleBarDrag.h"

#include <QLabel>

#include <algorithm>

namespace {
// Each item button is named with this prefix plus its index, and choose reads the index back from
// that name, so the two must stay in step.
const QString ItemPrefix = QStringLiteral("MyButton");
constexpr int kButtonLeft = 25;
constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 24;
constexpr int kCaptionPadding = 12;
// The system's button face colour behind the item captions.
const QColor kButtonFace(0xF0, 0xF0, 0xF0);

// The runner is a function-local static, so it exists before its first use; until
// setCallChoiceRunner is called it is empty, and start then only shows the dialog.
CallChoiceRunner& runner()
{
    static CallChoiceRunner r;
    return r;
}
} // namespace

void setCallChoiceRunner(CallChoiceRunner r)
{
    runner() = std::move(r);
}

TCallHangupMsgDfm::TCallHangupMsgDfm(const QStringList& items, QWidget* owner)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("TCallHangupMsgDfm"));
    // A caption longer than the buttons are wide widens them and the window
    // rather than being cut.
    int buttonWidth = kButtonWidth;
    // Only the first MaxItems captions are measured, matching the buttons that are made. For
    // example, a caption 180 pixels wide needs 180 + 24 = 204, more than 150, so every button
    // becomes 204 wide and the window 204 + 50 = 254.
    for (const QString& item : items.mid(0, MaxItems))
        buttonWidth = std::max(buttonWidth, fontMetrics().horizontalAdvance(item) + 2 * kCaptionPadding);
    // Narrow captions still leave the window at least Width wide.
    const int width = std::max(static_cast<int>(Width), buttonWidth + 2 * kButtonLeft);

    CallHangupTitle = new TYbBackImage(this);
    CallHangupTitle->setObjectName(QStringLiteral("CallHangupTitle"));
    CallHangupTitle->setGeometry(0, 0, width, TitleHeight);
    CallHangupTitle->setAutoFillBackground(true);
    QPalette titlePalette = CallHangupTitle->palette();
    titlePalette.setColor(QPalette::Window, design::Accent);
    CallHangupTitle->setPalette(titlePalette);
    TitleBarDrag::install(CallHangupTitle);

    LogoImage = new QLabel(CallHangupTitle);
    LogoImage->setObjectName(QStringLiteral("LogoImage"));
    LogoImage->setGeometry(5, 4, 80, 17);
    LogoImage->setPixmap(loadLogo(LogoKind::Small));

    ImImage_Close = new TImImage(CallHangupTitle);
    ImImage_Close->setObjectName(QStringLiteral("ImImage_Close"));
    // The close glyph sits 3 pixels in from the right edge of the computed width, not the fixed
    // Width.
    ImImage_Close->setGeometry(width - 19, 4, 16, 16);
    ImImage_Close->setText(QStringLiteral("\u00D7"));
    connect(ImImage_Close, &TImImage::clicked, this, &QDialog::reject);

    ImPanel2 = new TImPanel(this);
    ImPanel2->setObjectName(QStringLiteral("ImPanel2"));
    // This first height fits Cancel alone; the panel is resized once the items are placed.
    ImPanel2->setGeometry(0, TitleHeight, width, 2 * Gap + kButtonHeight);
    CallHangupBack = new TYbBackImage(ImPanel2);
    CallHangupBack->setObjectName(QStringLiteral("CallHangupBack"));

    CancelButton = new TImButton(ImPanel2);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Cancel is centred, and every item button later copies its x and width.
    CancelButton->setGeometry((width - buttonWidth) / 2, Gap, buttonWidth, kButtonHeight);
    CancelButton->setText(langText("PUB_CAP_STR_CANCLE"));
    connect(CancelButton, &TImButton::clicked, this, [this] { done(CancelResult); });
    // The skin is applied before any item exists because addItem copies Cancel's font, picture and
    // font colour.
    applySkin();

    if (items.size() > MaxItems)
        qCWarning(callsLog) << "choice of" << items.size() << "items; offering the first" << MaxItems;
    // Twelve items, for example, log the warning and give a count of 10.
    const int count = static_cast<int>(std::min<qsizetype>(items.size(), MaxItems));
    for (int i = 0; i < count; ++i)
        addItem(i, items.at(i));

    const int h = CancelButton->height();
    // Cancel goes one slot below the last item: with h 24 and Gap 15, three items put it at 3 * 39
    // + 15 = 132.
    CancelButton->move(CancelButton->x(), count * (h + Gap) + Gap);
    // With Cancel at 132 the panel becomes 132 + 24 + 15 = 171 high.
    const int panelHeight = CancelButton->y() + h + Gap;
    ImPanel2->resize(width, panelHeight);
    CallHangupBack->setGeometry(0, 0, width, panelHeight);
    // Lowered so the background image stays behind the item and Cancel buttons.
    CallHangupBack->lower();
    // The window height is the title height plus the panel height, e.g. 25 + 171 = 196 for three
    // items.
    setFixedSize(width, CancelButton->y() + h + ImPanel2->y() + Gap);
}

void TCallHangupMsgDfm::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(CancelButton, "CALLHANGUP.CANCELBUTTON");
    applySkinTo(ImImage_Close, "CALLHANGUP.IMIMAGE_CLOSE");
    applySkinTo(CallHangupTitle, "CALLHANGUP.CALLHANGUPTITLE");
    applySkinTo(CallHangupBack, "CALLHANGUP.CALLHANGUPBACK");
}

void TCallHangupMsgDfm::addItem(int index, const QString& text)
{
    const int h = CancelButton->height();
    auto* button = new TImButton(ImPanel2);
    button->setObjectName(ItemPrefix + QString::number(index));
    // Item i's top is Gap + i * (Gap + h), giving 15, 54 and 93 for the first three, the same
    // spacing used to move Cancel below them.
    button->setGeometry(CancelButton->x(), index * Gap + index * h + Gap, CancelButton->width(), h);
    button->setText(text);
    button->setToolTip(text);
    button->setFont(CancelButton->font());
    button->setPicture(CancelButton->picture());
    button->setFontColor(CancelButton->fontColor());
    // The hover colour is fixed here and does not come from Cancel or the skin.
    button->setHotFontColor(QColor(0, 0, 255));
    button->setAutoFillBackground(true);
    QPalette face = button->palette();
    face.setColor(QPalette::Button, kButtonFace);
    face.setColor(QPalette::Window, kButtonFace);
    button->setPalette(face);
    connect(button, &TImButton::clicked, this, [this, button] { choose(button); });
    items_.push_back(button);
}

void TCallHangupMsgDfm::choose(const TImButton* button)
{
    // The item's index is the number its name carries.
    bool ok = false;
    // For "MyButton3" the text after the prefix is "3", giving index 3; a name without a number
    // leaves chosen_ at its old value and the dialog open.
    const int index = button->objectName().mid(ItemPrefix.size()).toInt(&ok);
    if (!ok)
        return;
    chosen_ = index;
    accept();
}

void TCallHangupMsgDfm::start()
{
    // Modal as it always was, but without a loop of its own: the window
    // thread goes on with the card's answers while the user reads.
    setWindowModality(Qt::ApplicationModal);
    // show returns at once; the result arrives later through finished().
    show();
    // The runner is called only after show, so it works on a visible dialog.
    if (runner())
        runner()(*this);
}
