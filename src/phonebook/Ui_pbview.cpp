#include "phonebook/Ui_pbview.h"

#include "business/PbRecords.h"
#include "business/TBL_pb.h"
#include "config/ResStringManager.h"
#include "phonebook/PbContactRows.h"
#include "skin/FaceManager.h"
#include "widgets/DesignColors.h"
#include "widgets/PictureWidgets.h"
#include "widgets/TImButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {
constexpr int kLeftWidth = 173;
constexpr int kLeft = 183;
constexpr int kWidth = 567;
constexpr int kTitleHeight = 32;
constexpr int kRowsTop = 44;
constexpr int kRowHeight = 28;
constexpr int kLabelLeft = kLeft + 10;
constexpr int kLabelWidth = 110;
constexpr int kFieldLeft = kLabelLeft + kLabelWidth + 14;
constexpr int kFieldWidth = 300;
constexpr int kFieldHeight = 22;

QRect rowPlace(int row, int left, int width)
{
    return {left, kRowsTop + row * kRowHeight, width, kFieldHeight};
}
} // namespace

TFrmViewPB::TFrmViewPB(TBL_pb& store, PbScreensHost& host, QWidget* parent)
    : QWidget(parent), store_(store), host_(host)
{
    setObjectName(QStringLiteral("TFrmViewPB"));
    setGeometry(0, 0, Width, Height);
    design::fillBackground(*this);
    buildControls();
    setTexts();
    applySkin();
}

void TFrmViewPB::buildControls()
{
    BkImage = new TYbBackImage(this);
    BkImage->setObjectName(QStringLiteral("BkImage"));
    BkImage->setGeometry(kLeft, kTitleHeight, kWidth, Height - kTitleHeight);
    LeftImage = new TImage(this);
    LeftImage->setObjectName(QStringLiteral("LeftImage"));
    LeftImage->setGeometry(0, 0, kLeftWidth, Height);
    TitleImage = new TYbBackImage(this);
    TitleImage->setObjectName(QStringLiteral("TitleImage"));
    TitleImage->setGeometry(kLeft, 0, kWidth, kTitleHeight);

    const auto label = [this](const char* name, int row) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(rowPlace(row, kLabelLeft, kLabelWidth));
        return l;
    };
    const auto field = [this](const char* name, int row) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(rowPlace(row, kFieldLeft, kFieldWidth));
        e->setReadOnly(true);
        return e;
    };
    LbStaticLocation = label("LbStaticLocation", 0);
    RBPC = new QRadioButton(this);
    RBPC->setObjectName(QStringLiteral("RBPC"));
    RBPC->setGeometry(rowPlace(0, kFieldLeft, 100));
    RBSIM = new QRadioButton(this);
    RBSIM->setObjectName(QStringLiteral("RBSIM"));
    RBSIM->setGeometry(rowPlace(0, kFieldLeft + 110, 100));
    RBPC->setEnabled(false);
    RBSIM->setEnabled(false);
    LbStaticName = label("LbStaticName", 1);
    EdName = field("EdName", 1);
    LbStaticGroup = label("LbStaticGroup", 2);
    EdGroup = field("EdGroup", 2);
    LbStaticMobile = label("LbStaticMobile", 3);
    EdPhoneNumber = field("EdPhoneNumber", 3);
    LbStaticHomePhone = label("LbStaticHomePhone", 4);
    EdHomePhone = field("EdHomePhone", 4);
    LbStaticPhoneEx1 = label("LbStaticPhoneEx1", 5);
    EdPhoneEx1 = field("EdPhoneEx1", 5);
    LbStaticEmail = label("LbStaticEmail", 6);
    EdEmail = field("EdEmail", 6);

    BtOK = makeImButton(this, "BtOK", {kFieldLeft, 350, 88, 24});
    connect(BtOK, &TImButton::clicked, this, &TFrmViewPB::BtOKClick);
}

void TFrmViewPB::setTexts()
{
    BtOK->setText(langText("STR_PB_STRING_NAME_OK"));
    RBPC->setText(langText("STR_PB_STRING_NAME_PC"));
    RBSIM->setText(langText("STR_PB_STRING_NAME_SIM"));
    LbStaticLocation->setText(langText("STR_PB_STRING_NAME_LOCATION"));
    LbStaticName->setText(langText("STR_PB_STRING_NAME_NAME"));
    LbStaticGroup->setText(langText("STR_PB_STRING_NAME_GROUP"));
    LbStaticMobile->setText(langText("STR_PB_STRING_NAME_MOBILE"));
    LbStaticHomePhone->setText(langText("STR_PB_STRING_NAME_TEL"));
    LbStaticPhoneEx1->setText(langText("STR_PB_STRING_NAME_TEL_1"));
    LbStaticEmail->setText(langText("STR_PB_STRING_NAME_EMAIL"));
}

void TFrmViewPB::applySkin()
{
    ScopedOthersSkin skin;
    applySkinTo(BtOK, "PBVIEW.BTOK");
    applySkinTo(LeftImage, "PBVIEW.LEFTIMAGE");
    applySkinTo(TitleImage, "PBVIEW.TITLEIMAGE");
    applySkinTo(BkImage, "PBVIEW.BKIMAGE");
    applySkinTo(RBPC, "PBVIEW.RBPC");
    applySkinTo(RBSIM, "PBVIEW.RBSIM");
    applySkinTo(EdName, "PBVIEW.EDNAME");
    applySkinTo(EdPhoneNumber, "PBVIEW.EDPHONENUMBER");
    applySkinTo(EdHomePhone, "PBVIEW.EDHOMEPHONE");
    applySkinTo(EdPhoneEx1, "PBVIEW.EDPHONEEX1");
    applySkinTo(EdEmail, "PBVIEW.EDEMAIL");
    applySkinTo(EdGroup, "PBVIEW.EDGROUP");
    applySkinTo(LbStaticEmail, "PBVIEW.LBSTATICEMAIL");
    applySkinTo(LbStaticGroup, "PBVIEW.LBSTATICGROUP");
    applySkinTo(LbStaticHomePhone, "PBVIEW.LBSTATICHOMEPHONE");
    applySkinTo(LbStaticLocation, "PBVIEW.LBSTATICLOCATION");
    applySkinTo(LbStaticMobile, "PBVIEW.LBSTATICMOBILE");
    applySkinTo(LbStaticName, "PBVIEW.LBSTATICNAME");
    applySkinTo(LbStaticPhoneEx1, "PBVIEW.LBSTATICPHONEEX1");
}

void TFrmViewPB::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    savedCaption_ = host_.caption();
    host_.setCaption(langText("STR_PB_STRING_NAME_VIEW_CONTACT"));
}

void TFrmViewPB::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    host_.setCaption(savedCaption_);
}

void TFrmViewPB::ShowContact(const MEC_CONTACT_RECORD* contact)
{
    if (!contact)
        return;
    EdName->setText(pbrows::field(contact->name, sizeof contact->name));
    QLineEdit* const numbers[] = {EdPhoneNumber, EdHomePhone, EdPhoneEx1};
    for (int k = 0; k < 3; ++k)
        numbers[k]->setText(pbrows::numberText(*contact, k));
    EdEmail->setText(pbrows::field(contact->email, sizeof contact->email));
    MEC_GROUP_RECORD group{};
    group.recordSize = pbgroup::RecordSize;
    const bool named = store_.GroupName(contact->groupId, contact->storage, &group) == pbresult::Ok;
    EdGroup->setText(named ? pbrows::field(group.name, sizeof group.name) : QString());
    RBSIM->setChecked(contact->storage == pbstorage::Sim);
    RBPC->setChecked(contact->storage != pbstorage::Sim);
    for (QLineEdit* field : {EdName, EdPhoneNumber, EdHomePhone, EdPhoneEx1, EdEmail, EdGroup})
        field->setCursorPosition(0);
    host_.showPage(this);
}

void TFrmViewPB::BtOKClick()
{
    const bool shown = !isHidden();
    hide();
    if (shown)
        emit closed();
}
