#pragma once

// The main window and the message list as the message screens see them,
// recording what the screens ask of them.

#include "sms/SmsScreensHost.h"

#include <QString>
#include <QWidget>

#include <string>
#include <vector>

struct RecordingSmsHost : SmsScreensHost {
    QWidget window;
    QString title;
    QWidget* shown = nullptr;
    QString picked;
    int card = 12;  // Ready
    std::vector<std::string> actions;

    QWidget* mainWindow() override { return &window; }
    QString caption() const override { return title; }
    void setCaption(const QString& caption) override { title = caption; }
    void showPage(QWidget* page) override { shown = page; }
    void setBulkWork(bool running) override { actions.push_back(running ? "busy" : "idle"); }
    void clearNewMessage() override { actions.push_back("clearNew"); }
    void newContactWithNumber(const QString& number) override { actions.push_back("contact:" + number.toStdString()); }
    // done runs at once with picked, and is never called while picked is empty, as if the user
    // closed the picker.
    void pickRecipients(std::function<void(const QString&)> done) override
    {
        if (!picked.isEmpty())
            done(picked);
    }
    void callNumber(const QString& number) override { actions.push_back("call:" + number.toStdString()); }
    int cardState() const override { return card; }
};

struct EditorList : SmsListControl {
    std::vector<std::string> actions;  // "reload", "folder <n>"

    void Reload() override { actions.push_back("reload"); }
    void SelectFolder(std::uint8_t folder) override { actions.push_back("folder " + std::to_string(folder)); }
};
