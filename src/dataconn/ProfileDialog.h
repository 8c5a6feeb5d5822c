#pragma once

#include "dataconn/ProfileInput.h"
#include "dataconn/ProfileStore.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TImButton;
class TImImage;
class TIpAddressEdit;
class TSet_netsub;
class TValidEdit;
class TYbBackImage;

// What the add and the edit dialog share: their controls, the rules by which
// the radio buttons and check boxes enable them, and reading them into a
// ProfileInput. Both save straight into the list page that opened them.
class ProfileDialogBase : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 480;
    static constexpr int Height = 506;
    // Name, number, user name and password, in characters and in bytes.
    static constexpr int MaxTextLength = 18;
    static constexpr int MaxApnLength = 100;

    ProfileInput input() const;

    TYbBackImage* BkImage;
    TYbBackImage* TitleImage;
    QLabel* Label_CfgFile;  // the title
    TImImage* ImImage_Close;
    QLabel* Label_filename;
    TValidEdit* Edit_filename;
    QLabel* Label_login_no;
    TValidEdit* Edit_login_no;
    QLabel* Label_user_name;
    TValidEdit* Edit_user_name;
    QLabel* Label_password;
    TValidEdit* Edit_password;
    QCheckBox* Check_Save;
    QCheckBox* Check_Ask;
    QGroupBox* GroupBox_APN;
    QRadioButton* Radio_auto_APN;
    QRadioButton* Radio_manul_APN;
    QLabel* Label_APN;
    TValidEdit* Edit_manual_APN;
    QGroupBox* GroupBox_DNS;
    QRadioButton* Radio_auto_DNS;
    QRadioButton* Radio_manual_DNS;
    QLabel* Label_first_DNS;
    TIpAddressEdit* IpAddress_first_DNS;
    QLabel* Label_stanby_DNS;
    TIpAddressEdit* IpAddress_stanby_DNS;
    QGroupBox* GroupBox_PDP;
    QRadioButton* Radio_auto_PDP;
    QRadioButton* Radio_manual_PDP;
    QLabel* Label_PDP_addr;
    TIpAddressEdit* IpAddress_PDP_addr;
    QGroupBox* GroupBox_PDP_type;
    QRadioButton* Radio_IP_PDP;
    QRadioButton* Radio_PPP_PDP;
    QGroupBox* GroupBox_Auth;
    QRadioButton* Radio_PAP;
    QRadioButton* Radio_CHAP;
    TImButton* OkButton;
    TImButton* CancelButton;

    virtual void OkButtonClick() = 0;
    void CancelButtonClick();

protected:
    // The skin sections of a dialog's own controls.
    struct Skin {
        const char* back;
        const char* title;
        const char* checkAsk;
        const char* checkSave;
        const char* ok;
        const char* cancel;
    };

    ProfileDialogBase(TSet_netsub& page, const Skin& skin, QWidget* parent);

    // Empty edits, blank addresses, nothing ticked, automatic APN, DNS and
    // PDP address, IP, PAP.
    void resetInputs();
    // The APN edit, the address controls and the credentials follow their
    // radio buttons and Check_Save.
    void followChoices();
    void followApn();
    void followDns();
    void followPdp();
    void followSave();

    // Shows the information box of a refused input; true when it passes.
    bool passes(const ProfileInput& input, const QStringList& otherNames);
    void showFailure(ProfileResult result);

    TSet_netsub& page_;

private:
    void buildControls();
    void applySkin(const Skin& skin);
};
