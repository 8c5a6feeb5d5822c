#pragma once

// The waiting window of the operator search and registration: a text over
// its owner, modal to the program while it shows, without a cancel button.
// Whoever shows it closes it when the work ends, whatever the outcome.

#include <QWidget>

class QLabel;

class TStatusWindow : public QWidget {
    Q_OBJECT
public:
    // Kinds as the operator dialog names its work.
    enum Kind { Searching = 1, Registering = 2 };

    explicit TStatusWindow(QWidget* owner);

    // Shows the text centred over the owner (over the nearest visible
    // window around it while the owner is hidden).
    void ShowStatusWindow(int kind, const QString& text);
    void CloseStatusWindow();
    int kind() const { return kind_; }

    QLabel* Label_Text;

protected:
    // The user cannot close it; the work does.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* owner_;
    int kind_ = 0;
    bool closing_ = false;
};
