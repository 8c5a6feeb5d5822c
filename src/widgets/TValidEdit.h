#pragma once

#include <QLineEdit>

// An edit that takes only the characters it allows and at most a number of
// UTF-8 bytes (the card's fields are measured in bytes). Typed or pasted
// text that breaks a rule is refused whole, so what the edit holds is always
// valid.
class TValidEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TValidEdit(QWidget* parent = nullptr);

    // Empty: every character is allowed.
    void setAllowedCharacters(const QString& characters);
    // 0: no byte limit.
    void setMaxBytes(int bytes);

    bool accepts(const QString& text) const;

private:
    QString allowed_;
    int maxBytes_ = 0;
};
