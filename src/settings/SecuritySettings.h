#pragma once

// The security page's flows without the page: switching the SIM's PIN
// request, changing the PIN, unblocking it with the PUK, and backing up or
// restoring what the library keeps on the PC. The codes are asked, the
// messages shown and the files chosen through SecurityPrompts, so that the
// flows run the same under a test script as under the user.
//
// Nothing here waits: the card and the code dialogs answer later, and each
// flow goes on in their completions. One flow runs at a time.

#include "business/CardRequest.h"
#include "device/MecApi.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class AllConfigFile;

// The card operations of the security page, each answering once through
// its completion on the window thread; and the two PC-store operations,
// which never wait for the card and answer at once.
class SecurityDevice {
public:
    virtual ~SecurityDevice() = default;
    virtual void getPinState(CardDone<std::uint8_t> done) = 0; // 0 ready, 1 PIN, 2 PUK awaited
    virtual void setPin(const std::string& code, const std::string& newPin, CardDone<> done) = 0;
    virtual void ifPinEnable(CardDone<std::uint8_t> done) = 0;
    virtual void setPinEnable(bool enable, const std::string& pin, CardDone<> done) = 0;
    virtual void changePin(const std::string& oldPin, const std::string& newPin, CardDone<> done) = 0;
    virtual MecCode backUpDatabase(const QString& path) = 0;
    virtual MecCode loadDatabase(const QString& path) = 0;
};

// The device-control library through the card client. Completions of an
// adapter that is gone (with its page) are dropped.
class MecSecurityDevice final : public SecurityDevice {
public:
    void getPinState(CardDone<std::uint8_t> done) override;
    void setPin(const std::string& code, const std::string& newPin, CardDone<> done) override;
    void ifPinEnable(CardDone<std::uint8_t> done) override;
    void setPinEnable(bool enable, const std::string& pin, CardDone<> done) override;
    void changePin(const std::string& oldPin, const std::string& newPin, CardDone<> done) override;
    MecCode backUpDatabase(const QString& path) override;
    MecCode loadDatabase(const QString& path) override;

private:
    QObject context_;  // the completions' receiver
};

// What the flows ask of the user and tell the program.
class SecurityPrompts {
public:
    virtual ~SecurityPrompts() = default;
    using Answer = std::function<void(const QString&)>;
    // A code typed into the PIN dialog (the PUK dialog when the caption is
    // the PUK prompt); empty when cancelled.
    virtual void askCode(const QString& title, const QString& caption, Answer answer) = 0;
    virtual void showMessage(const char* key, int icon) = 0;
    // A question with two buttons: `answered` gets true once confirmed,
    // false when refused.
    virtual void confirm(const char* key, int icon, std::function<void(bool)> answered) = 0;
    enum class FileDialog { Save, Open };
    // The chosen file's full path; empty when cancelled.
    virtual void chooseFile(FileDialog dialog, Answer answer) = 0;
    // A failed or cancelled unblocking: the SIM stays unvalidated (card
    // state PinCancelled).
    virtual void pinCancelled() = 0;
    // The PC's data was replaced: whoever lists it reads it again.
    virtual void dataRestored() = 0;
};

class SecuritySettings {
public:
    // databaseFile: the library's own store, which is neither backed up
    // onto nor restored from.
    SecuritySettings(AllConfigFile& settings, SecurityDevice& device, SecurityPrompts& prompts,
                     QString databaseFile);

    // The card's PIN request read into the stored byte (when it answers);
    // `read` follows the answer.
    void readPinEnabled(std::function<void()> read);
    bool storedPinEnabled() const;
    bool storedNoStandby() const;

    // Apply: stores the no-standby choice and, when the PIN choice differs
    // from the stored one, switches the SIM's PIN request. `done` is told
    // what the PIN check box must show afterwards. Each flow returns false
    // (and does nothing) while another runs.
    bool apply(bool pinEnabled, bool noStandby, std::function<void(bool shown)> done);
    bool changePin(std::function<void()> done = {});
    bool backup(std::function<void()> done = {});
    bool restore(std::function<void()> done = {});
    bool busy() const { return busy_; }

    // The names the file dialogs' answers become.
    static QString backupTarget(const QString& chosen);
    static QString restoreSource(const QString& chosen);

private:
    struct UnblockStyle {
        const char* emptyPukKey = nullptr; // shown before giving up on an empty PUK
        const char* newPinTitleKey = "SET_MSG_STR_PINLOCKER";
    };
    // Marks a flow running; its end clears the mark and calls `done`.
    bool begin();
    std::function<void()> ending(std::function<void()> done);
    void unblockWithPuk(const UnblockStyle& style, std::function<void(bool unblocked)> done);
    // The new PIN typed twice; empty when cancelled (the message is shown).
    void askNewPin(const char* titleKey, std::function<void(const QString&)> done);
    void saveAndReport();
    void finishChange(MecCode code, const std::function<void()>& end);
    bool isDatabaseFile(const QString& path) const;
    // The backup written to a target the user chose (and confirmed).
    void backUpTo(const QString& target, const std::function<void()>& end);

    AllConfigFile& settings_;
    SecurityDevice& device_;
    SecurityPrompts& prompts_;
    QString databaseFile_;
    bool busy_ = false;
};
