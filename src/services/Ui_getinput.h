#pragma once

// The toolkit's input dialog: shows the card's prompt with the minimum and
// maximum length, refuses while typing what the input kind does not allow
// (StkInputRules), and on OK hands the answer to the toolkit, or, when it
// is too short, says so and asks to be shown again. A yes/no request shows
// a choice of yes (first) and no instead of the input.

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class TImButton;
class TImImage;
class TImPanel;

class TgetInput : public QDialog {
    Q_OBJECT
public:
    static constexpr int Width = 300;
    static constexpr int Height = 200;

    enum class Outcome { Open, Delivered, Refused };

    TgetInput(int inputKind, const QString& prompt, int minLength, int maxLength, QWidget* parent = nullptr);

    // Shows the dialog modally (or hands it to the installed recorder);
    // returns what came of it.
    Outcome runModal();
    Outcome outcome() const { return outcome_; }
    // The last text the rules accepted.
    QString acceptedText() const { return accepted_; }

    TImPanel* ImPanel_Title;
    TImImage* ImImage_Logo;
    QLabel* LblTitle;
    QLabel* Label_InputBoxCaption;
    QLabel* MinLength;
    QLabel* MaxLength;
    QLabel* MinLengthValue;
    QLabel* MaxLengthValue;
    QLineEdit* Edit_InputBox;
    QComboBox* ComboBoxYesOrNo;
    TImButton* ImButton_OK;
    TImButton* ImButton_Cancel;

    void Edit_InputBoxChange();
    void ImButton_OKClick();
    void ImButton_CancelClick();

public slots:
    // Escape and closing the window count as Cancel: the card gets an answer.
    void reject() override;

private:
    void applySkin();

    int kind_;
    int minLength_;
    int maxLength_;
    QString accepted_;
    Outcome outcome_ = Outcome::Open;
};

// Test hook: when set, modal runs are handed to the recorder, which plays
// the user on the filled dialog; nothing blocks.
using GetInputRecorder = std::function<void(TgetInput& dialog)>;
void setGetInputRecorder(GetInputRecorder recorder);
