/*
 * Adapts the main window to the message screens' host: each override forwards to one main-window
 * member. The main window is kept by reference, so it must live as long as this link.
 */
#pragma once

#include "app/Ui_mainfrm.h"
#include "sms/SmsScreensHost.h"

#include <QLabel>

// The main window as the message screens' host.
class SmsScreensLink final : public SmsScreensHost {
public:
    explicit SmsScreensLink(TMainform& main) : main_(main) {}

    QWidget* mainWindow() override { return &main_; }
    QString caption() const override { return main_.Label_Caption->text(); }
    void setCaption(const QString& caption) override { main_.setCaption(caption); }
    void showPage(QWidget* page) override { main_.showPage(page); }
    void setBulkWork(bool running) override
    {
        // Raises the main window after bulk work only when it is visible and enabled, so a window
        // in the tray or held disabled is left as it is.
        main_.setMultiDeleteBusy(running);
        if (!running && main_.isVisible() && main_.isEnabled())
            main_.activateWindow();
    }
    void clearNewMessage() override { main_.ClearNewMessage(); }
    void newContactWithNumber(const QString& number) override { main_.saveNumber(number); }
    void pickRecipients(std::function<void(const QString& numbers)> picked) override
    {
        // The callback is moved into the main window's recipient picker rather than copied.
        main_.pickRecipients(std::move(picked));
    }
    void callNumber(const QString& number) override { main_.dialNumber(number); }
    int cardState() const override { return static_cast<int>(main_.cardState()); }

private:
    TMainform& main_;
};
