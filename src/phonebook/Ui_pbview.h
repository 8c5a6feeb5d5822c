#pragma once

// The contact viewer: one contact's name, numbers, e-mail, group and
// storage, read-only. A page of the main panel; it hides itself and says
// so (closed) when its OK is pressed.

#include "device/MecApi.h"
#include "phonebook/PbScreensHost.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QRadioButton;
class TBL_pb;
class TImButton;
class TImage;
class TYbBackImage;

class TFrmViewPB : public QWidget {
    Q_OBJECT
public:
    static constexpr int Width = 760;
    static constexpr int Height = 416;

    TFrmViewPB(TBL_pb& store, PbScreensHost& host, QWidget* parent = nullptr);

    // Fills the fields and shows the page; nothing without a contact.
    void ShowContact(const MEC_CONTACT_RECORD* contact);
    void BtOKClick();

    TYbBackImage* BkImage;
    TImage* LeftImage;
    TYbBackImage* TitleImage;
    QLabel* LbStaticLocation;
    QRadioButton* RBPC;
    QRadioButton* RBSIM;
    QLabel* LbStaticName;
    QLineEdit* EdName;
    QLabel* LbStaticGroup;
    QLineEdit* EdGroup;
    QLabel* LbStaticMobile;
    QLineEdit* EdPhoneNumber;
    QLabel* LbStaticHomePhone;
    QLineEdit* EdHomePhone;
    QLabel* LbStaticPhoneEx1;
    QLineEdit* EdPhoneEx1;
    QLabel* LbStaticEmail;
    QLineEdit* EdEmail;
    TImButton* BtOK;

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildControls();
    void setTexts();
    void applySkin();

    TBL_pb& store_;
    PbScreensHost& host_;
    QString savedCaption_;
};
