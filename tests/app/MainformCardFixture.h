/*
 * Test fixture that builds the main window on the virtual card, using the shipped language and
 * profiles. It records the sounds played and the message boxes shown, so tests can check them.
 * Each test calls startWith first, then waits on the window's posted card states through pumpUntil
 * or reach. TearDown destroys the window before it resets the tray flag, the provider name and
 * roaming.
 */
#pragma once

// The main window through the real device library on the virtual card,
// offscreen; the card states move by the window's own posted messages.

#include "LibraryFixture.h"
#include "MessageBoxRecording.h"
#include "ProfileFiles.h"
#include "TempFolder.h"
#include "app/Ui_mainfrm.h"
#include "business/DeviceCallbacks.h"
#include "config/ResStringManager.h"
#include "device/DeviceLibrary.h"
#include "device/virtualcard/VirtualCard.h"
#include "widgets/TImImage.h"
#include "widgets/TValidEdit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include <functional>

// Keeps only the file name of each played path, e.g. "/a/b/bird.wav" becomes "bird.wav". play
// always reports success. The log vector belongs to the fixture.
struct RecordingOutput : SoundOutput {
    std::vector<QString>* log;
    explicit RecordingOutput(std::vector<QString>* l) : log(l) {}
    bool play(const QString& path) override
    {
        log->push_back(path.section('/', -1));
        return true;
    }
    void stop() override { log->push_back("stop"); }
    void beep() override { log->push_back("beep"); }
};

class MainformCard : public ::testing::Test {
protected:
    // Changes to the shipped scenario: section -> members to replace.
    void startWith(const QJsonObject& changes)
    {
        useShippedLanguage();
        useVirtualCard(dir, changes);
        writeShippedProfiles();
        TMainform::setTrayAvailableForTests(1);
        // sounds is declared before main, so the window, which holds a pointer into it, is
        // destroyed first.
        main = std::make_unique<TMainform>();
        main->setSoundOutput(std::make_unique<RecordingOutput>(&sounds));
    }

    void TearDown() override
    {
        main.reset();
        TMainform::setTrayAvailableForTests(-1);
        SetSpnText({});
        SetRoaming(false);
    }

    // Lets the window handle what was posted until the condition holds.
    bool pumpUntil(const std::function<bool()>& condition, int ms = 5000)
    {
        QDeadlineTimer deadline(ms);
        // The condition is checked before the deadline, so a condition that already holds returns
        // true even when ms is 0.
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            // Each round handles events for at most 20 ms before the condition is checked again.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    bool reach(CardState state, int ms = 5000)
    {
        return pumpUntil([&] { return main->cardState() == state; }, ms);
    }

    std::string control(const std::string& line) { return cardControl(line); }

    void typeCode(TPasswordDlg* dialog, const char* code)
    {
        // A failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_NE(dialog, nullptr);
        dialog->Edit_Password1->setText(QString::fromLatin1(code));
        dialog->ImButton_OKClick();
    }

    std::vector<QString> boxTexts() const
    {
        std::vector<QString> texts;
        for (const RecordedBox& b : boxes.boxes)
            texts.push_back(b.text);
        return texts;
    }

    TempFolder dir;
    MessageBoxRecording boxes;
    std::vector<QString> sounds;
    std::unique_ptr<TMainform> main;
};
