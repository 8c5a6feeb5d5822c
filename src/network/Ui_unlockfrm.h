#pragma once

#include <QDialog>

class QLabel;
class TImButton;
class TImImage;
class TValidEdit;
class TYbBackImage;

// The unlock dialog: asks for the code that frees a card locked to a
// network, showing the card's IMEI, which the operator needs to give the
// code. It ends with 1 when a whole code was typed (the main window then
// reads unlockCode()), with CancelResult otherwise. The card judges the code.
class TUI_UnlockNetFrm : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 300;
    static constexpr int Height = 250;
    static constexpr int CancelResult = 2;

    // Asks the card for its IMEI, shown when it comes.
    explicit TUI_UnlockNetFrm(QWidget* parent = nullptr);

    QString unlockCode() const;

    TYbBackImage* YbBackImage_Title;
    TImImage* ImImage_Logo;
    TImImage* ImImage_Title_Close;
    QLabel* lbl1;
    QLabel* Label1;
    QLabel* lbl_IMEI;
    QLabel* Label3;
    QLabel* Label4;
    TValidEdit* Edit_Password;
    QLabel* Label5;
    TImButton* OkButton;
    TImButton* CancelButton;

    void Edit_PasswordChange();
    void OkButtonClick();

public slots:
    // Cancel, the close image, Escape and closing the window.
    void reject() override;

private:
    void FormCreate();
};
