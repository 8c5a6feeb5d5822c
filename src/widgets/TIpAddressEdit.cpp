/*
 * Edits an IPv4 address as four line edits separated by dot labels inside one sunken frame. Each
 * field's keys pass through the frame's event filter, which moves between fields, and a shared
 * octet validator checks what is typed. Edits go through fieldEdited, which advances when a field
 * fills. text and setText convert between the fields and dotted text; layoutFields places the
 * fields on each resize, and paintBackground recolours the frame when it is enabled or disabled.
 */
#include "widgets/TIpAddressEdit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace {

constexpr int kDotWidth = 6;
constexpr int kMargin = 2;

// An octet as it is typed: up to three digits, at most 255.
class OctetValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Returns Invalid rather than Intermediate, so a keystroke that would give 256 or a fourth
        // digit is refused outright.
        if (input.size() > 3)
            return Invalid;
        for (QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        return input.isEmpty() || input.toInt() <= 255 ? Acceptable : Invalid;
    }
};

// Three digits: the field is full. Two digits above 25 do not move on by
// themselves: a third digit typed there ("999") is refused in its field
// instead of spilling into the next one as another address.
bool octetIsFull(const QString& text)
{
    return text.size() >= 3;
}

} // namespace

TIpAddressEdit::TIpAddressEdit(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // One validator, parented to the frame, serves all four fields.
    auto* validator = new OctetValidator(this);
    for (int i = 0; i < Fields; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("Octet%1").arg(i + 1));
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(3);
        field->setValidator(validator);
        field->installEventFilter(this);
        // textEdited fires only on user edits, so setText does not trigger the jump to the next
        // field.
        connect(field, &QLineEdit::textEdited, this, [this, i] { fieldEdited(i); });
        fields_[static_cast<std::size_t>(i)] = field;
        if (i + 1 < Fields) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            dots_[static_cast<std::size_t>(i)] = dot;
        }
    }
    // Focus given to the frame lands in the first field.
    setFocusProxy(fields_[0]);
    resize(120, 21);
    paintBackground();
}

QString TIpAddressEdit::text() const
{
    QStringList octets;
    for (const QLineEdit* field : fields_)
        octets << QString::number(field->text().toInt());
    return octets.join(QLatin1Char('.'));
}

bool TIpAddressEdit::setText(const QString& text)
{
    // Clearing first means any rejected text leaves the control blank, and empty text is a valid
    // way to clear it.
    clear();
    if (text.isEmpty())
        return true;
    const QStringList octets = text.split(QLatin1Char('.'));
    // 1.2.3 or 1.2.3.4.5 fail here; 1..2.3 passes this count but fails on its empty octet below.
    if (octets.size() != Fields)
        return false;
    for (const QString& octet : octets) {
        QString copy = octet;
        int position = 0;
        if (octet.isEmpty() || OctetValidator().validate(copy, position) != QValidator::Acceptable)
            return false;
    }
    for (int i = 0; i < Fields; ++i)
        fields_[static_cast<std::size_t>(i)]->setText(QString::number(octets[i].toInt()));
    return true;
}

void TIpAddressEdit::clear()
{
    for (QLineEdit* field : fields_)
        field->clear();
}

bool TIpAddressEdit::isBlank() const
{
    for (const QLineEdit* field : fields_)
        if (!field->text().isEmpty())
            return false;
    return true;
}

int TIpAddressEdit::indexOf(QObject* watched) const
{
    for (int i = 0; i < Fields; ++i)
        if (fields_[static_cast<std::size_t>(i)] == watched)
            return i;
    return -1;
}

void TIpAddressEdit::moveTo(int index, bool selectAll)
{
    if (index < 0 || index >= Fields)
        return;
    QLineEdit* field = fields_[static_cast<std::size_t>(index)];
    field->setFocus(Qt::OtherFocusReason);
    if (selectAll)
        field->selectAll();
    else
        field->setCursorPosition(field->text().size());
}

void TIpAddressEdit::fieldEdited(int index)
{
    const QLineEdit* field = fields_[static_cast<std::size_t>(index)];
    // Only a third digit typed at the end of the field moves on, selecting the next field so that
    // further typing replaces it. Past the last field moveTo does nothing.
    if (field->cursorPosition() == field->text().size() && octetIsFull(field->text()))
        moveTo(index + 1, true);
    emit textEdited();
}

bool TIpAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    const int index = indexOf(watched);
    if (index < 0 || event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QLineEdit* field = fields_[static_cast<std::size_t>(index)];
    switch (key->key()) {
    case Qt::Key_Period:
    case Qt::Key_Space:
        // The dot ends the field's number; in an empty field it is ignored,
        // so "1..2" cannot skip a field by accident.
        if (!field->text().isEmpty() && !field->hasSelectedText())
            moveTo(index + 1, true);
        // The key is swallowed even when it does not move, so a dot or space never reaches the
        // field.
        return true;
    case Qt::Key_Backspace:
        if (field->cursorPosition() == 0 && !field->hasSelectedText() && index > 0) {
            // The key is consumed, so it moves the cursor to the end of the previous field without
            // deleting anything there.
            moveTo(index - 1, false);
            return true;
        }
        break;
    case Qt::Key_Left:
        if (field->cursorPosition() == 0 && index > 0) {
            moveTo(index - 1, false);
            return true;
        }
        break;
    case Qt::Key_Right:
        if (field->cursorPosition() == field->text().size() && index + 1 < Fields) {
            moveTo(index + 1, false);
            // moveTo puts the cursor at the end, so it is set back to the start to continue
            // rightward.
            fields_[static_cast<std::size_t>(index + 1)]->setCursorPosition(0);
            return true;
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

void TIpAddressEdit::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    layoutFields();
}

void TIpAddressEdit::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        paintBackground();
}

void TIpAddressEdit::layoutFields()
{
    const QRect inner = contentsRect().adjusted(kMargin, 0, -kMargin, 0);
    // Four fields share what the three dots leave: an inner width of 112 gives (112 - 18) / 4 = 23
    // pixels each, never below 1.
    const int fieldWidth = qMax(1, (inner.width() - (Fields - 1) * kDotWidth) / Fields);
    int x = inner.left();
    for (int i = 0; i < Fields; ++i) {
        fields_[static_cast<std::size_t>(i)]->setGeometry(x, inner.top(), fieldWidth, inner.height());
        x += fieldWidth;
        if (i + 1 < Fields) {
            dots_[static_cast<std::size_t>(i)]->setGeometry(x, inner.top(), kDotWidth, inner.height());
            x += kDotWidth;
        }
    }
}

void TIpAddressEdit::paintBackground()
{
    // Greyed like a disabled edit, so the control reads as one field.
    QPalette p = palette();
    p.setColor(QPalette::Window, isEnabled() ? p.color(QPalette::Active, QPalette::Base)
                                             : p.color(QPalette::Disabled, QPalette::Button));
    setPalette(p);
}
