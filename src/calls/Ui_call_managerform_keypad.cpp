// The call window's keypad and number field: the buttons type into the
// field as the keyboard does, the star button's multi-tap, and the filters
// that decide what reaches the field and which keys become DTMF tones.

#include "calls/Ui_call_managerform.h"

#include "calls/CallLog.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>

namespace {
int qtKeyOf(QChar c)
{
    if (c.isDigit())
        return Qt::Key_0 + c.digitValue();
    switch (c.unicode()) {
    case u'*': return Qt::Key_Asterisk;
    case u'#': return Qt::Key_NumberSign;
    case u'+': return Qt::Key_Plus;
    case u'P': return Qt::Key_P;
    case u'W': return Qt::Key_W;
    case BackspaceCharacter: return Qt::Key_Backspace;
    default: return Qt::Key_unknown;
    }
}

// Editing commands that would put text in or take it out other than by
// typing.
bool isEditingCommand(const QKeyEvent& key)
{
    for (QKeySequence::StandardKey command : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo,
                                              QKeySequence::Redo, QKeySequence::DeleteEndOfLine,
                                              QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
                                              QKeySequence::DeleteCompleteLine})
        if (key.matches(command))
            return true;
    return false;
}
} // namespace

NumberFieldState TCall_managerform::numberFieldState() const
{
    const DialString& dial = machine_.dialString();
    return {machine_.CallSituationNow(), dial.sendingEnabled, dial.pending, static_cast<int>(Memo1->text().size())};
}

// The sender stopped at a W waits for the Dial button; the keypad must not
// disturb the field that shows the rest.
bool TCall_managerform::keypadLocked() const
{
    const DialString& dial = machine_.dialString();
    return dial.paused && dial.sendingEnabled;
}

void TCall_managerform::focusNumberField()
{
    if (Memo1->isVisible() && window()->isEnabled())
        Memo1->setFocus();
}

// Posted, so that it meets the situation of the call messages queued
// before it, and passes the key filter as a typed key does.
void TCall_managerform::postCharacter(QChar c)
{
    QCoreApplication::postEvent(Memo1, new QKeyEvent(QEvent::KeyPress, qtKeyOf(c), Qt::NoModifier, QString(c)));
}

void TCall_managerform::keypadClick(QChar c)
{
    if (keypadLocked())
        return;
    focusNumberField();
    postCharacter(c);
}

void TCall_managerform::ImButtonStarClick()
{
    if (keypadLocked())
        return;
    focusNumberField();
    const StarKey::Press press = star_.press(ticks_());
    if (QTimer* timer = starTimer(press.stop))
        timer->stop();
    if (QTimer* timer = starTimer(press.start))
        timer->start(star_.interval());
    if (press.typeNow)
        postCharacter(*press.typeNow);
}

QTimer* TCall_managerform::starTimer(StarKey::Timer timer)
{
    switch (timer) {
    case StarKey::Single: return &StarSingleClkTimer;
    case StarKey::Second: return &StartSecondTimer;
    case StarKey::Third: return &StartThirdTimer;
    case StarKey::None: break;
    }
    return nullptr;
}

void TCall_managerform::starTimerFired(StarKey::Timer timer)
{
    starTimer(timer)->stop();
    if (const std::optional<QChar> c = star_.fired(timer))
        postCharacter(*c);
}

void TCall_managerform::StarSingleClkTimerTimer() { starTimerFired(StarKey::Single); }
void TCall_managerform::StartSecondTimerTimer() { starTimerFired(StarKey::Second); }
void TCall_managerform::StartThirdTimerTimer() { starTimerFired(StarKey::Third); }

bool TCall_managerform::numberFieldEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // The middle button would paste the selection past the filters.
        return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    case QEvent::InputMethod: return true;
    case QEvent::KeyPress: break;
    default: return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const NumberFieldState field = numberFieldState();
    if (!keyDownAllowed(field, key->key()) || isEditingCommand(*key))
        return true;
    QChar c;
    switch (key->key()) {
    case Qt::Key_Backspace: c = QChar(BackspaceCharacter); break;
    case Qt::Key_Return:
    case Qt::Key_Enter: c = QChar(EnterCharacter); break;
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return false;
    default:
        if (key->text().isEmpty())
            return false;  // the caret moves; nothing is typed
        if (key->text().size() != 1)
            return true;
        c = key->text().front();
        break;
    }
    switch (filterCharacter(field, c)) {
    case KeyVerdict::Pass: return false;
    case KeyVerdict::PassWithTone:
        // The key shows at once; the tone goes out when the card gets to it.
        library_.setDtmf(static_cast<char>(c.unicode()), [c](MecCode code) {
            if (code != 0)
                qCInfo(callsLog) << "tone" << c << "not sent, code" << code;
        });
        return false;
    case KeyVerdict::Drop: return true;
    case KeyVerdict::DropTooLong: warn("CALL_MSG_STR_TOOLONGNUM", 2); return true;
    case KeyVerdict::Dial: DialAction(); return true;
    }
    return true;
}

bool TCall_managerform::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo1)
        return numberFieldEvent(event);
    if (watched == EarphoneTrackBar || watched == MicrophoneTrackBar)
        return volumeBarEvent(static_cast<QSlider*>(watched), event);
    return QWidget::eventFilter(watched, event);
}
