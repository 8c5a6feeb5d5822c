// ShowMessage and Ask: the boxes wait in a queue and show one at a time,
// in the order the program asked for them, so the user reads them in the
// order the program said them. Nobody waits for the user on the stack: the
// caller goes on at once, and what depends on the answer runs when the box
// is closed.

#include "app/Ui_messagebox.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(boxLog, "datacard.box")

// A box asked for and not yet answered.
struct AskedBox {
    QPointer<QWidget> owner;
    // A box asked with an owner goes quietly when the owner went.
    bool hasOwner = false;
    QString text;
    int icon = MsgIcon::Information;
    MsgButtonMode mode = MsgButtonMode::MSG_BUTTON_SINGLE;
    // 1 for the first button, 2 for the second one or the close image.
    std::function<void(int result)> answered;

    bool ownerGone() const { return hasOwner && owner.isNull(); }
};

class BoxQueue {
public:
    static constexpr std::size_t kMaxWaiting = 50;

    void add(AskedBox asked)
    {
        if (recorder) {
            answerThroughRecorder(std::move(asked));
            return;
        }
        // A card that floods the program with texts (class 0 messages, USSD
        // notices) must not grow the queue without end: past the bound a box
        // is answered as closed at once and only the log keeps its text.
        if (waiting_.size() >= kMaxWaiting) {
            qCWarning(boxLog).noquote() << "too many boxes wait; not shown:" << asked.text.left(160);
            if (asked.answered)
                asked.answered(2);
            return;
        }
        waiting_.push_back(std::move(asked));
        showNext();
    }

    TMessageBoxForm* shown() const { return shown_; }
    int waiting() const { return static_cast<int>(waiting_.size()); }

    MessageBoxRecorder recorder;

private:
    void answerThroughRecorder(AskedBox asked)
    {
        int result = 0;
        {
            TMessageBoxForm box(asked.owner, asked.icon, asked.mode);
            box.setText(asked.text);
            result = recorder(box);
        }
        if (asked.answered)
            asked.answered(result == 1 ? 1 : 2);
    }

    void showNext()
    {
        // The answer to the box just closed may still be running: a box it
        // asks for comes after those already waiting.
        if (busy_)
            return;
        while (!waiting_.empty()) {
            AskedBox next = std::move(waiting_.front());
            waiting_.pop_front();
            if (next.ownerGone())
                continue;
            auto* box = new TMessageBoxForm(next.owner, next.icon, next.mode);
            box->setText(next.text);
            box->setWindowModality(Qt::ApplicationModal);
            current_ = std::move(next);
            shown_ = box;
            busy_ = true;
            QObject::connect(box, &QDialog::finished, box, [this, box](int result) { boxClosed(box, result); });
            QObject::connect(box, &QObject::destroyed, [this, box] { boxDestroyed(box); });
            box->show();
            return;
        }
    }

    void boxClosed(TMessageBoxForm* box, int result)
    {
        if (box != shown_)
            return;
        shown_ = nullptr;
        box->deleteLater();
        const AskedBox closed = std::exchange(current_, AskedBox{});
        if (closed.answered && !closed.ownerGone())
            closed.answered(result == 1 ? 1 : 2);
        busy_ = false;
        showNext();
    }

    // A box that goes unanswered went with its owner: nothing is told, and
    // the next box shows once the owner's destruction is over.
    void boxDestroyed(TMessageBoxForm* box)
    {
        if (box != shown_)
            return;
        shown_ = nullptr;
        current_ = AskedBox{};
        busy_ = false;
        QTimer::singleShot(0, QCoreApplication::instance(), [this] { showNext(); });
    }

    std::deque<AskedBox> waiting_;
    AskedBox current_;
    // Compared only, never dereferenced once the box went.
    TMessageBoxForm* shown_ = nullptr;
    // A box is up, or the answer to one is running.
    bool busy_ = false;
};

BoxQueue& boxQueue()
{
    static BoxQueue queue;
    return queue;
}

AskedBox asked(QWidget* owner, const QString& text, int icon, MsgButtonMode mode)
{
    AskedBox box;
    box.owner = owner;
    box.hasOwner = owner != nullptr;
    box.text = text;
    box.icon = icon;
    box.mode = mode;
    return box;
}

} // namespace

void setMessageBoxRecorder(MessageBoxRecorder recorder)
{
    boxQueue().recorder = std::move(recorder);
}

void ShowMessage(QWidget* owner, const QString& text, int icon, std::function<void()> closed)
{
    AskedBox box = asked(owner, text, icon, MsgButtonMode::MSG_BUTTON_SINGLE);
    if (closed)
        box.answered = [closed = std::move(closed)](int) { closed(); };
    boxQueue().add(std::move(box));
}

void Ask(QWidget* owner, const QString& text, int icon, Answered answered)
{
    AskedBox box = asked(owner, text, icon, MsgButtonMode::MSG_BUTTON_DOUBLE);
    box.answered = [answered = std::move(answered)](int result) {
        if (answered)
            answered(result == 1);
    };
    boxQueue().add(std::move(box));
}

TMessageBoxForm* shownMessageBox()
{
    return boxQueue().shown();
}

int waitingMessageBoxes()
{
    return boxQueue().waiting();
}
