/*
 * Builds the USSD/STK page: a background image and the USSD and toolkit buttons in a left column,
 * with a panel to their right sized to the USSD page. setUssdPage moves that page into the panel.
 * Showing this page sets the caption and brings the USSD page forward, as the USSD button does.
 * The toolkit button only calls the opener set from outside, so either button does nothing until
 * its page or opener has been set.
 */
#include "services/Ui_affixationfrm.h"

#include "config/ResStringManager.h"
#include "services/Ui_ussd.h"
#include "skin/FaceManager.h"
#include "widgets/MakeWidget.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"

TAffixationfrm::TAffixationfrm(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TAffixationfrm"));
    ImageBK = makeWidget<TYbBackImage>(this, "ImageBK", {0, 0, PanelLeft, 416});
    ussdBTN = makeWidget<TImButton>(this, "ussdBTN", UssdButtonPlace);
    ussdBTN->setText(QStringLiteral("USSD"));
    stkBTN = makeWidget<TImButton>(this, "stkBTN", StkButtonPlace);
    stkBTN->setText(QStringLiteral("STK"));
    // The panel is exactly the USSD page's size, so setUssdPage can give the page the panel's
    // whole rect.
    AffixationPanel = makeWidget<QWidget>(this, "AffixationPanel",
                                          {PanelLeft, PanelTop, Tussdfrm::Width, Tussdfrm::Height});
    {
        ScopedOthersSkin skin;
        applySkinTo(ussdBTN, "AFFIXATION.USSDBTN");
        applySkinTo(stkBTN, "AFFIXATION.STKBTN");
        applySkinTo(ImageBK, "AFFIXATION.LEFTIMAGE");
    }
    connect(ussdBTN, &TImButton::clicked, this, &TAffixationfrm::ussdBTNClick);
    connect(stkBTN, &TImButton::clicked, this, &TAffixationfrm::stkBTNClick);
}

void TAffixationfrm::setUssdPage(Tussdfrm* page)
{
    ussdPage_ = page;
    // A null page is recorded as well, so a later ussdBTNClick returns without doing anything.
    if (!page)
        return;
    page->setParent(AffixationPanel);
    page->setGeometry(AffixationPanel->rect());
}

void TAffixationfrm::setButtonsEnabled(bool enabled)
{
    ussdBTN->setEnabled(enabled);
    stkBTN->setEnabled(enabled);
}

void TAffixationfrm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TAffixationfrm::FormShow()
{
    if (setCaption_)
        setCaption_(QStringLiteral("USSD/STK"));
    // Every showing brings the USSD page forward again, and runs that page's own FormShow.
    ussdBTNClick();
}

void TAffixationfrm::ussdBTNClick()
{
    if (!ussdPage_)
        return;
    ussdPage_->show();
    ussdPage_->raise();
    ussdPage_->FormShow();
}

void TAffixationfrm::stkBTNClick()
{
    if (openToolkit_)
        openToolkit_();
}
