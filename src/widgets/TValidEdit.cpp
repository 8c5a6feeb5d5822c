/*
 * Installs a validator that defers to accepts(), so each typed or pasted change is checked against
 * the byte limit and the allowed characters, and a change that fails is refused whole.
 */
#include "widgets/TValidEdit.h"

#include <QValidator>

namespace {
class RuleValidator : public QValidator {
public:
    // The validator is parented to the edit, so the edit deletes it; QValidator's constructor
    // wants a non-const parent, hence the cast.
    explicit RuleValidator(const TValidEdit* edit) : QValidator(const_cast<TValidEdit*>(edit)), edit_(edit) {}
    State validate(QString& input, int&) const override
    {
        // There is no Intermediate answer, so QLineEdit never keeps text that fails a rule, even
        // partway through typing.
        return edit_->accepts(input) ? Acceptable : Invalid;
    }

private:
    const TValidEdit* edit_;
};
} // namespace

TValidEdit::TValidEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new RuleValidator(this));
}

void TValidEdit::setAllowedCharacters(const QString& characters)
{
    allowed_ = characters;
}

void TValidEdit::setMaxBytes(int bytes)
{
    maxBytes_ = bytes;
}

bool TValidEdit::accepts(const QString& text) const
{
    // The limit counts UTF-8 bytes, not characters: with a limit of 4, "aéb" is 4 bytes and
    // passes, while "aéé" is 5 bytes and is refused.
    if (maxBytes_ > 0 && text.toUtf8().size() > maxBytes_)
        return false;
    if (allowed_.isEmpty())
        return true;
    for (const QChar c : text)
        if (!allowed_.contains(c))
            return false;
    return true;
}
