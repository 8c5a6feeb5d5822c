#pragma once

// What the message screens (main screen, list, reader, editor, message
// settings) need of the main window and of each other. The main window
// gives them one host; tests give a recording one.

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

class SmsScreensHost {
public:
    virtual ~SmsScreensHost() = default;

    // The window message boxes and progress boxes belong to.
    virtual QWidget* mainWindow() = 0;
    // The main window's title label.
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Shows a page of the main panel; the other pages hide.
    virtual void showPage(QWidget* page) = 0;
    // A long operation starts (true) or ends (false): the main window marks
    // a bulk message operation (MultiDeleteBusy) and gets the focus back at
    // the end when it is visible and enabled.
    virtual void setBulkWork(bool running) = 0;
    // ClearNewMessage: the new-message indicator goes.
    virtual void clearNewMessage() = 0;
    // The phonebook's add-number window; nothing while there is none.
    virtual void newContactWithNumber(const QString& number) = 0;
    // The contact picker, shown without waiting for it: picked gets the
    // chosen numbers separated by ";" (empty when none) once the user says
    // OK; it is not called when the picker is cancelled or there is no
    // phonebook yet.
    virtual void pickRecipients(std::function<void(const QString& numbers)> picked) = 0;
    // Calls the number from the call window.
    virtual void callNumber(const QString& number) = 0;
    virtual int cardState() const = 0;
};

// The message list as the other message screens reach it.
class SmsListControl {
public:
    virtual ~SmsListControl() = default;
    // Reads the shown box again.
    virtual void Reload() = 0;
    // Shows the list page with that folder (1 inbox, 2 sent, 3 drafts) of
    // the storage it shows, as its own box buttons do.
    virtual void SelectFolder(std::uint8_t folder) = 0;
    // The reader's previous (-1) and next (+1): the row that far from the
    // one read last is read as a double click would; false when there is
    // none.
    virtual bool HasNeighbour(int /*step*/) const { return false; }
    virtual bool ReadNeighbour(int /*step*/) { return false; }
};

struct SMS_RECORD;

// The message editor as the other message screens reach it.
class SmsEditorControl {
public:
    enum Mode : int { New = 1, Edit = 2, Reply = 3, Forward = 4 };

    virtual ~SmsEditorControl() = default;
    // Takes a copy of the record (none: drops the one it had), sets the
    // mode and fills its fields; showing its page is the caller's.
    virtual void Open(int mode, const SMS_RECORD* record) = 0;
    virtual int mode() const = 0;
    virtual void CardStateChanged(int state) = 0;
    // The editor's page in the main panel.
    virtual QWidget* page() = 0;
};

// The reader as the list reaches it.
class SmsReaderControl {
public:
    virtual ~SmsReaderControl() = default;
    // Shows the message (a copy is kept).
    virtual void ShowRecord(const SMS_RECORD& record) = 0;
    // The card has marked the message read (after it was shown): the copy
    // shown says so.
    virtual void MarkedRead(std::uint16_t index, std::uint8_t storage) = 0;
    virtual void CardStateChanged(int state) = 0;
};
