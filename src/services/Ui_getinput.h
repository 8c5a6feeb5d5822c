#pragma once

// The toolkit's input dialog: shows the card's prompt with the minimum and
// maximum length, refuses while typing what the input kind does not allow
// (StkInputRules), and on OK hands the answer on, or, when it is too short,
// says so and stays for a correction. A yes/no request shows a choice of
// yes (first) and no instead of the input. It is shown without a loop of
// its own: the answer comes to a completion, and the toolkit page sends it.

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

    // What the user answered: the text for the card, or a cancel.
    struct Answer {
        bool cancelled = false;
        QString text;
    };
    using Answered = std::function<void(const Answer& answer)>;

    TgetInput(int inputKind, const QString& prompt, int minLength, int maxLength, QWidget* parent = nullptr);

    // Shows the dialog, modal to its window but without waiting (or hands
    // it to the installed recorder); `answered` hears the answer once, and
    // the dialog closes.
    void ask(Answered answered);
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
    void present(bool again);
    void answer(const Answer& given, int result);

    int kind_;
    int minLength_;
    int maxLength_;
    QString accepted_;
    Answered answered_;
};

// Test hook: when set, the dialog is handed to the recorder instead of
// being shown (and again after a too short answer); the recorder plays the
// user on the filled dialog.
using GetInputRecorder = std::function<void(TgetInput& dialog)>;
void setGetInputRecorder(GetInputRecorder recorder);
