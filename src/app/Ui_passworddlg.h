#pragma once

#include "app/PasswordRules.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class TImButton;
class TImImage;
class TValidEdit;
class TYbBackImage;

// The code dialog: every PIN and PUK prompt of the program. The start-up
// modes (4, 5) are shown without waiting and answer the main window with a
// posted message; the codes stay in the edits until the main window
// destroys the dialog. The security settings run modes 1 to 3 modally:
// 1 when the codes pass, 2 when cancelled.
class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 238;
    static constexpr int Height = 150;
    static constexpr int CancelResult = 2;

    // `mainWindow` receives the start-up answers and is enabled again when
    // the dialog is cancelled; it may be null.
    explicit TPasswordDlg(PasswordMode mode, QObject* mainWindow = nullptr, QWidget* parent = nullptr);

    PasswordMode mode() const { return mode_; }
    QString firstCode() const;
    QString secondCode() const;

    // The call manager's view of emergency numbers: its check and its
    // number field. Either may be empty; then 112 and 911 count.
    void setEmergencyNumbers(EmergencyCheck isEmergency, std::function<QString()> callNumberField);

    // Normal or stay-on-top style; the main window drops it around its exit
    // question so that the question shows above the dialog.
    void setStayOnTop(bool stayOnTop);
    bool isStayOnTop() const;

    TYbBackImage* PwdFrmBack;
    TYbBackImage* BkImage;
    TYbBackImage* TitleImage;
    TImImage* ImImage_Logo;
    QLabel* LblTitle;
    TImImage* ImImage_Close;
    QLabel* Label_Password1Caption;
    TValidEdit* Edit_Password1;
    QLabel* Label_Password2Caption;
    TValidEdit* Edit_Password2;
    QLabel* PINLeftTimes; // the remaining attempts; not shown
    TImButton* ImButton_OK;
    TImButton* ImButton_Cancel;

    void ImButton_OKClick();
    void ImButton_CancelClick();

public slots:
    // Escape and closing the window are a cancel.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void layoutCodes();
    void applySkin();
    void enableMainWindow();

    PasswordMode mode_;
    QPointer<QObject> mainWindow_;
    EmergencyCheck isEmergency_;
    std::function<QString()> callNumberField_;
};
