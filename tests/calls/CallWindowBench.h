#pragma once

// The call window over a recording library and a recording main window,
// in a temporary run folder (its volume file), with the shipped language,
// message boxes recorded and a tick clock the test moves.

#include "CallFakes.h"
#include "LogLibrary.h"
#include "MessageBoxRecording.h"
#include "business/CardState.h"
#include "calls/CallWindowHost.h"
#include "calls/Ui_call_managerform.h"
#include "platform/WindowMessage.h"
#include "TempFolder.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QtEndian>

#include <array>
#include <memory>

struct RecordingWindowHost final : CallWindowHost {
    std::vector<std::string> actions;
    int card = Ready;
    int data = 0;
    QList<QObject*> listeners;

    void showCallsPage() override { actions.push_back("callsPage"); }
    void showIncomingCall(const QString& text, bool repeated) override
    {
        actions.push_back("incoming(" + text.toStdString() + (repeated ? ",repeated)" : ")"));
    }
    void stopRinging() override { actions.push_back("stopRinging"); }
    void showMissedCall() override { actions.push_back("missedCall"); }
    void openCallRecords() override { actions.push_back("callRecords"); }
    int cardState() const override { return card; }
    int dataState() const override { return data; }
    QList<QObject*> callStateListeners() const override { return listeners; }
};

// A window told of the call situations: the wParam of each WM_CALL_STATE.
class CallStateListener : public QObject {
public:
    std::vector<std::intptr_t> states;

protected:
    bool event(QEvent* e) override
    {
        if (WindowMessage* m = WindowMessage::from(e); m && m->message() == wm::WM_CALL_STATE) {
            states.push_back(m->wParam());
            return true;
        }
        return QObject::event(e);
    }
};

struct CallWindowBench {
    struct Language {
        Language() { useShippedLanguage(); }
    };

    CallWindowBench() { host.listeners = {&listener}; }

    // Makes the window (after the test has set up the library and the
    // files); the card state is given to it as the main window would.
    TCall_managerform& open(CallState start = {}, std::optional<int> cardState = Ready)
    {
        if (cardState)
            host.card = *cardState;
        window = std::make_unique<TCall_managerform>(library, &host, nullptr, std::move(start));
        window->setTickSource([this] { return tick; });
        window->setClock([this] { return clock; });
        if (cardState)
            window->CardStateChanged(*cardState);
        return *window;
    }

    // Typed characters and posted events (the keypad's characters, the
    // DTMF sender's start, WM_CALL_STATE) delivered; timers do not run.
    void deliver() { QCoreApplication::sendPostedEvents(); }
    QString field() const { return window->Memo1->text(); }
    // The texts of the message boxes shown.
    std::vector<QString> boxTexts() const
    {
        std::vector<QString> texts;
        for (const RecordedBox& box : boxes.boxes)
            texts.push_back(box.text);
        return texts;
    }
    void forget()
    {
        library.calls.clear();
        host.actions.clear();
        boxes.boxes.clear();
        listener.states.clear();
    }

    // The volume file as three levels; empty when there is none.
    std::optional<std::array<std::int32_t, 3>> volumeFile() const
    {
        const QByteArray bytes = dir.read(QStringLiteral("volconfig.ran"));
        if (bytes.size() != 12)
            return std::nullopt;
        std::array<std::int32_t, 3> levels{};
        for (int i = 0; i < 3; ++i)
            levels[static_cast<std::size_t>(i)] = qFromLittleEndian<std::int32_t>(bytes.constData() + 4 * i);
        return levels;
    }
    static QByteArray volumeBytes(std::int32_t microphone, std::int32_t earphone, std::int32_t saved)
    {
        QByteArray bytes(12, '\0');
        const std::int32_t levels[3] = {microphone, earphone, saved};
        for (int i = 0; i < 3; ++i)
            qToLittleEndian(levels[i], bytes.data() + 4 * i);
        return bytes;
    }

    TempFolder dir;
    Language language;
    MessageBoxRecording boxes;
    RecordingLibrary library;
    RecordingWindowHost host;
    CallStateListener listener;
    std::uint32_t tick = 5000;
    QDateTime clock{QDate(2026, 5, 1), QTime(10, 0, 0)};
    std::unique_ptr<TCall_managerform> window;
};
