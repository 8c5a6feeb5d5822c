#pragma once

// The waiting window of the operator search and registration: a text over
// its owner, modal to the program while it shows. The search can take the
// card minutes, so its window offers a cancel button; the registration's
// has none. Whoever shows it closes it when the work ends, whatever the
// outcome.

#include <QWidget>

class QLabel;
class TImButton;

class TStatusWindow : public QWidget {
    Q_OBJECT
public:
    // Kinds as the operator dialog names its work.
    enum Kind { Searching = 1, Registering = 2 };

    explicit TStatusWindow(QWidget* owner);

    // Shows the text centred over the owner (over the nearest visible
    // window around it while the owner is hidden); a search with the
    // cancel button.
    void ShowStatusWindow(int kind, const QString& text);
    void CloseStatusWindow();
    int kind() const { return kind_; }

    QLabel* Label_Text;
    TImButton* CancelButton;

signals:
    // The user gave the search up (the button or Escape).
    void cancelled();

protected:
    // The user cannot close it; the work does.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* owner_;
    int kind_ = 0;
    bool closing_ = false;
};
