#pragma once

#include <QDialog>

class ProfileStore;
class QCheckBox;
class QLabel;
class QLineEdit;
class TImButton;
class TImImage;
class TYbBackImage;

// Asks for the user name and password before a dial when the default
// profile says so. With "save" ticked they are kept in the default profile;
// unticked, the profile forgets them and they serve this dial only.
class TCheckPasswordForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 238;
    static constexpr int Height = 150;
    static constexpr int MaxInput = 18;

    explicit TCheckPasswordForm(ProfileStore& profiles, QWidget* parent = nullptr);

    QString userName() const;
    QString password() const;

    TYbBackImage* BkImage;
    TYbBackImage* TitleImage;
    TImImage* ImImage_Close;
    QLabel* Label_Username;
    QLabel* Label_Password;
    QLineEdit* Edit_username;
    QLineEdit* Edit_password;
    QCheckBox* CheckBox_Save;
    TImButton* ImButton_OK;
    TImButton* ImButton_Cancel;

    void ImButton_OKClick();
    void ImButton_CancelClick();

private:
    void applySkin();

    ProfileStore& profiles_;
};
