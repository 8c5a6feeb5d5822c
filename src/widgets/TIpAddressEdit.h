#pragma once

#include <QFrame>

#include <array>

class QLabel;
class QLineEdit;

// The four-octet IPv4 address control: four fields of 0 to 255 between
// dots. An empty field reads as 0, so a blank control reads "0.0.0.0".
// Typing '.' (or a blank) in a field that holds a number, or a third digit,
// moves on to the next field; a digit that would make a field above 255 is
// refused; Backspace in an empty field goes back to the previous one.
class TIpAddressEdit : public QFrame {
    Q_OBJECT
public:
    static constexpr int Fields = 4;

    explicit TIpAddressEdit(QWidget* parent = nullptr);

    // "a.b.c.d", empty fields read as 0.
    QString text() const;
    // Dotted IPv4 text fills the four fields; an empty text blanks them.
    // Anything else blanks the control and returns false.
    bool setText(const QString& text);
    // Blanks the four fields.
    void clear();
    bool isBlank() const;

    QLineEdit* field(int index) const { return fields_.at(static_cast<std::size_t>(index)); }

signals:
    void textEdited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int indexOf(QObject* watched) const;
    void moveTo(int index, bool selectAll);
    void fieldEdited(int index);
    void layoutFields();
    void paintBackground();

    std::array<QLineEdit*, Fields> fields_{};
    std::array<QLabel*, Fields - 1> dots_{};
};
