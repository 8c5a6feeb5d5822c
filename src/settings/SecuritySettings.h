#pragma once

// The security page's flows without the page: switching the SIM's PIN
// request, changing the PIN, unblocking it with the PUK, and backing up or
// restoring what the library keeps on the PC. The codes are asked, the
// messages shown and the files chosen through SecurityPrompts, so that the
// flows run the same under a test script as under the user.

#include "device/MecApi.h"

#include <QString>

#include <cstdint>

class AllConfigFile;

// The library calls of the security page. The program uses the
// device-control library (deviceSecurity()); tests may give a fake.
class SecurityLibrary {
public:
    virtual ~SecurityLibrary() = default;
    virtual MecCode GetPinState(std::uint8_t* state) = 0; // 0 ready, 1 PIN, 2 PUK awaited
    virtual MecCode SetPin(const char* code, const char* newPin) = 0;
    virtual MecCode IfPinEnable(std::uint8_t* enabled) = 0;
    virtual MecCode SetPinEnable(std::uint8_t enable, const char* pin) = 0;
    virtual MecCode ChangePinPasswd(const char* oldPin, const char* newPin) = 0;
    virtual MecCode BackUpDBToFile(const char* path) = 0;
    virtual MecCode LoadDBFromFile(const char* path) = 0;
};

SecurityLibrary& deviceSecurity();

// What the flows ask of the user and tell the program.
class SecurityPrompts {
public:
    virtual ~SecurityPrompts() = default;
    // A code typed into the PIN dialog (the PUK dialog when the caption is
    // the PUK prompt); empty when cancelled.
    virtual QString askCode(const QString& title, const QString& caption) = 0;
    virtual void showMessage(const char* key, int icon) = 0;
    // True when confirmed.
    virtual bool confirm(const char* key, int icon) = 0;
    enum class FileDialog { Save, Open };
    // The chosen file's full path; empty when cancelled.
    virtual QString chooseFile(FileDialog dialog) = 0;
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
    SecuritySettings(AllConfigFile& settings, SecurityLibrary& library, SecurityPrompts& prompts,
                     QString databaseFile);

    // The card's PIN request read into the stored byte (when it answers).
    void readPinEnabled();
    bool storedPinEnabled() const;
    bool storedNoStandby() const;

    // Apply: stores the no-standby choice and, when the PIN choice differs
    // from the stored one, switches the SIM's PIN request. Returns what
    // the PIN check box must show afterwards.
    bool apply(bool pinEnabled, bool noStandby);
    void changePin();
    void backup();
    void restore();

    // The names the file dialogs' answers become.
    static QString backupTarget(const QString& chosen);
    static QString restoreSource(const QString& chosen);

private:
    struct UnblockStyle {
        const char* emptyPukKey = nullptr; // shown before giving up on an empty PUK
        const char* newPinTitleKey = "SET_MSG_STR_PINLOCKER";
    };
    bool unblockWithPuk(const UnblockStyle& style);
    // The new PIN typed twice; empty when cancelled (the message is shown).
    QString askNewPin(const char* titleKey);
    bool isDatabaseFile(const QString& path) const;

    AllConfigFile& settings_;
    SecurityLibrary& library_;
    SecurityPrompts& prompts_;
    QString databaseFile_;
};
