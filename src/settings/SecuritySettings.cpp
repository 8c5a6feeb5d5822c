/*
 * Implements the security page's flows over a SecurityDevice and SecurityPrompts.
 * MecSecurityDevice forwards each card call through askCard and makes the two PC-store calls
 * directly. Each public flow starts with begin, which refuses while busy_ is set, and ends through
 * a completion that clears busy_ before calling the caller's done. The flows go on in nested
 * callbacks (code dialog, card answer, message), and each path here, including cancels and
 * failures, ends by calling end. A confirmed PIN switch updates the stored byte and saves the
 * record.
 */
#include "settings/SecuritySettings.h"

#include "app/Ui_messagebox.h"
#include "config/AllConfigFile.h"
#include "config/ResStringManager.h"
#include "device/MecCodes.h"

#include <QFileInfo>

namespace {

// Turns a typed code into the Latin-1 byte string that the library calls take.
std::string latin(const QString& code)
{
    return code.toLatin1().toStdString();
}

} // namespace

// ---------------------------------------------------------------- device

void MecSecurityDevice::getPinState(CardDone<std::uint8_t> done)
{
    // askCard makes the call with context_ as the receiver. The state byte the library fills is
    // passed to the completion together with the code.
    askCard(&context_, [] { std::uint8_t state = 0; return std::tuple{MEC_GetPinState(&state), state}; },
            std::move(done));
}

void MecSecurityDevice::setPin(const std::string& code, const std::string& newPin, CardDone<> done)
{
    askCard(&context_, [code, newPin] { return MEC_SetPin(code.c_str(), newPin.c_str()); }, std::move(done));
}

void MecSecurityDevice::ifPinEnable(CardDone<std::uint8_t> done)
{
    askCard(&context_, [] { std::uint8_t enabled = 0; return std::tuple{MEC_IfPinEnable(&enabled), enabled}; },
            std::move(done));
}

void MecSecurityDevice::setPinEnable(bool enable, const std::string& pin, CardDone<> done)
{
    askCard(&context_, [enable, pin] { return MEC_SetPinEnable(enable ? 1 : 0, pin.c_str()); }, std::move(done));
}

void MecSecurityDevice::changePin(const std::string& oldPin, const std::string& newPin, CardDone<> done)
{
    askCard(&context_, [oldPin, newPin] { return MEC_ChangePinPasswd(oldPin.c_str(), newPin.c_str()); },
            std::move(done));
}

// Called directly rather than through askCard, so the result comes back at once. The path is
// passed in the local 8-bit encoding.
MecCode MecSecurityDevice::backUpDatabase(const QString& path)
{
    return MEC_BackUpDBToFile(path.toLocal8Bit().constData());
}

MecCode MecSecurityDevice::loadDatabase(const QString& path)
{
    return MEC_LoadDBFromFile(path.toLocal8Bit().constData());
}

// ---------------------------------------------------------------- flows

SecuritySettings::SecuritySettings(AllConfigFile& settings, SecurityDevice& device, SecurityPrompts& prompts,
                                   QString databaseFile)
    : settings_(settings), device_(device), prompts_(prompts), databaseFile_(std::move(databaseFile))
{
}

// A failed read leaves the stored byte as it was. `read` runs in both cases.
void SecuritySettings::readPinEnabled(std::function<void()> read)
{
    device_.ifPinEnable([this, read = std::move(read)](MecCode code, std::uint8_t enabled) {
        if (code == mec::Ok)
            settings_.record().pinEnabled = enabled ? 1 : 0;
        if (read)
            read();
    });
}

bool SecuritySettings::storedPinEnabled() const
{
    return settings_.record().pinEnabled != 0;
}

bool SecuritySettings::storedNoStandby() const
{
    return settings_.record().noStandby != 0;
}

// busy_ is the one guard shared by apply, changePin, backup and restore.
bool SecuritySettings::begin()
{
    if (busy_)
        return false;
    busy_ = true;
    return true;
}

// The wrapper clears busy_ before calling done, so done may start another flow.
std::function<void()> SecuritySettings::ending(std::function<void()> done)
{
    return [this, done = std::move(done)] {
        busy_ = false;
        if (done)
            done();
    };
}

void SecuritySettings::saveAndReport()
{
    if (settings_.save())
        prompts_.showMessage("SET_MSG_STR_SETINGSUCCESS", MsgIcon::Information);
    else
        prompts_.showMessage("SET_MSG_STR_OPENALLCONFIGERROR", MsgIcon::Warning);
}

bool SecuritySettings::apply(bool pinEnabled, bool noStandby, std::function<void(bool)> done)
{
    if (!begin())
        return false;
    // end takes what the check box must show: the new choice on success, and the old one
    // (!pinEnabled) on cancel or failure.
    const auto end = [this, done = std::move(done)](bool shown) {
        busy_ = false;
        if (done)
            done(shown);
    };
    // The no-standby choice goes into the record before any card call. It is saved only on a path
    // that reaches saveAndReport; a refused or cancelled PIN switch leaves it changed in memory
    // but unsaved.
    settings_.record().noStandby = noStandby ? 1 : 0;
    // The PIN choice is unchanged, so there is no card call: the record is saved, reported, and
    // the flow ends.
    if (pinEnabled == storedPinEnabled()) {
        saveAndReport();
        end(pinEnabled);
        return true;
    }
    prompts_.askCode(langText("SET_CKB_STR_USEPIN"), langText("SET_MSG_STR_INPUTPIN"), [this, pinEnabled, end](const QString& pin) {
        if (pin.isEmpty()) {
            prompts_.showMessage(pinEnabled ? "SET_MSG_STR_PINSETINGFAIL" : "SET_MSG_STR_FORBIDPINSETINGFAIL",
                                 MsgIcon::Warning);
            end(!pinEnabled);
            return;
        }
        device_.setPinEnable(pinEnabled, latin(pin), [this, pinEnabled, end](MecCode code) {
            // Blocked means the SIM now wants its PUK. This unblocking shows a message on an empty
            // PUK and titles the new-PIN prompts as a PIN change.
            if (code == mec::Blocked) {
                unblockWithPuk({"SET_MSG_STR_NOINPUTPUK", "SET_BTN_STR_REVISEPIN"}, [this, pinEnabled, end](bool unblocked) {
                    if (!unblocked) {
                        end(!pinEnabled);
                        return;
                    }
                    // A SIM that asked for its PUK has its PIN request on.
                    settings_.record().pinEnabled = 1;
                    saveAndReport();
                    end(true);
                });
            } else if (code != mec::Ok) {
                prompts_.showMessage(code == mec::WrongPassword ? "SET_MSG_STR_PINUNCORRECT" : "SET_MSG_STR_COMMANDFAIL",
                                     MsgIcon::Warning);
                end(!pinEnabled);
            } else {
                settings_.record().pinEnabled = pinEnabled ? 1 : 0;
                saveAndReport();
                end(pinEnabled);
            }
        });
    });
    return true;
}

bool SecuritySettings::changePin(std::function<void()> done)
{
    if (!begin())
        return false;
    const std::function<void()> end = ending(std::move(done));
    // State 1 (PIN awaited) ends silently. State 2 (PUK awaited) goes to unblocking, whose result
    // only ends the flow. Any other value, such as 0, goes on to check that the PIN request is on.
    device_.getPinState([this, end](MecCode code, std::uint8_t state) {
        if (code != mec::Ok) {
            prompts_.showMessage("SET_MSG_STR_COMMANDFAIL", MsgIcon::Warning);
            end();
            return;
        }
        if (state == 1) {
            end();
            return;
        }
        if (state == 2) {
            unblockWithPuk({}, [end](bool) { end(); });
            return;
        }
        // A PIN can only be changed while the request is on; otherwise the user is asked to enable
        // it first.
        device_.ifPinEnable([this, end](MecCode code, std::uint8_t enabled) {
            if (code != mec::Ok) {
                end();
                return;
            }
            if (!enabled) {
                prompts_.showMessage("SET_MSG_STR_USEPIN_PLEASE", MsgIcon::Information);
                end();
                return;
            }
            prompts_.askCode(langText("SET_BTN_STR_REVISEPIN"), langText("SET_MSG_STR_INPUTPIN"), [this, end](const QString& current) {
                if (current.isEmpty()) {
                    prompts_.showMessage("SET_MSG_STR_CANCELREVISEPIN", MsgIcon::Warning);
                    end();
                    return;
                }
                askNewPin("SET_BTN_STR_REVISEPIN", [this, end, current](const QString& newPin) {
                    if (newPin.isEmpty()) {
                        end();
                        return;
                    }
                    device_.changePin(latin(current), latin(newPin),
                                      [this, end](MecCode code) { finishChange(code, end); });
                });
            });
        });
    });
    return true;
}

// A blocked answer first shows the wrong-PIN message, then passes end to the unblocking, so the
// flow finishes after it.
void SecuritySettings::finishChange(MecCode code, const std::function<void()>& end)
{
    if (code == mec::Ok) {
        prompts_.showMessage("SET_MSG_STR_NEWPINUSE", MsgIcon::Warning);
    } else if (code == mec::WrongPassword || code == mec::Blocked) {
        prompts_.showMessage("SET_MSG_STR_PINUNCORRECT", MsgIcon::Warning);
        if (code == mec::Blocked) {
            unblockWithPuk({}, [end](bool) { end(); });
            return;
        }
    } else {
        prompts_.showMessage("SET_MSG_STR_COMMANDFAIL", MsgIcon::Warning);
    }
    end();
}

// Asks for the new PIN twice. A mismatch shows a message and restarts from the first prompt with
// the same done, and this repeats until the two entries match or the user cancels.
void SecuritySettings::askNewPin(const char* titleKey, std::function<void(const QString&)> done)
{
    const QString title = langText(titleKey);
    prompts_.askCode(title, langText("SET_MSG_STR_INPUTNEWPIN"), [this, titleKey, title, done](const QString& first) {
        if (first.isEmpty()) {
            prompts_.showMessage("SET_MSG_STR_CANCELINPUTNEWPIN", MsgIcon::Information);
            done({});
            return;
        }
        prompts_.askCode(title, langText("SET_MSG_STR_INPUTNEWPINAGAIN"), [this, titleKey, first, done](const QString& again) {
            if (again.isEmpty()) {
                prompts_.showMessage("SET_MSG_STR_CANCELINPUTNEWPIN", MsgIcon::Information);
                done({});
                return;
            }
            if (first == again) {
                done(first);
                return;
            }
            prompts_.showMessage("SET_MSG_STR_DIFFPININPUTAGAIN", MsgIcon::Information);
            askNewPin(titleKey, done);
        });
    });
}

// Any cancel or failure calls pinCancelled before done(false); only an Ok from the card gives
// done(true). The default style shows no message on an empty PUK and titles the new-PIN prompts
// with the locker text.
void SecuritySettings::unblockWithPuk(const UnblockStyle& style, std::function<void(bool)> done)
{
    const auto giveUp = [this, done] {
        prompts_.pinCancelled();
        done(false);
    };
    prompts_.askCode(langText("SET_MSG_STR_PINLOCKER"), langText("SET_MSG_STR_INPUTPUK"), [this, style, done, giveUp](const QString& puk) {
        if (puk.isEmpty()) {
            if (style.emptyPukKey)
                prompts_.showMessage(style.emptyPukKey, MsgIcon::Information);
            giveUp();
            return;
        }
        askNewPin(style.newPinTitleKey, [this, puk, done, giveUp](const QString& newPin) {
            if (newPin.isEmpty()) {
                giveUp();
                return;
            }
            // The PUK goes in as setPin's code argument.
            device_.setPin(latin(puk), latin(newPin), [this, done, giveUp](MecCode code) {
                prompts_.showMessage(code == mec::Ok              ? "SET_MSG_STR_SIMUNLOCKED"
                                     : code == mec::WrongPassword ? "SET_MSG_STR_PUKINCORRECT"
                                                                  : "SET_MSG_STR_COMMANDFAIL",
                                     MsgIcon::Warning);
                if (code == mec::Ok)
                    done(true);
                else
                    giveUp();
            });
        });
    });
}

// Appends .dat unless the file name ends with it and has at least one character before it. For
// example, "a.dat" stays as it is, ".dat" becomes ".dat.dat" and "backup" becomes "backup.dat".
QString SecuritySettings::backupTarget(const QString& chosen)
{
    const QString name = QFileInfo(chosen).fileName();
    if (name.size() < 5 || !name.endsWith(QLatin1String(".dat")))
        return chosen + QLatin1String(".dat");
    return chosen;
}

// Any dot in the file name keeps it as chosen, so "old.bak" stays while "old" becomes "old.dat".
QString SecuritySettings::restoreSource(const QString& chosen)
{
    // Only the file's own name counts: the folders above it may well hold
    // dots ("~/.local/...").
    if (!QFileInfo(chosen).fileName().contains(QLatin1Char('.')))
        return chosen + QLatin1String(".dat");
    return chosen;
}

// When both files exist, canonical paths resolve links and relative parts. Otherwise the absolute
// paths are compared, since canonicalFilePath is empty for a missing file.
bool SecuritySettings::isDatabaseFile(const QString& path) const
{
    const QFileInfo target(path);
    const QFileInfo store(databaseFile_);
    if (target.exists() && store.exists())
        return target.canonicalFilePath() == store.canonicalFilePath();
    return target.absoluteFilePath() == store.absoluteFilePath();
}

bool SecuritySettings::backup(std::function<void()> done)
{
    if (!begin())
        return false;
    const std::function<void()> end = ending(std::move(done));
    prompts_.chooseFile(SecurityPrompts::FileDialog::Save, [this, end](const QString& chosen) {
        if (chosen.isEmpty()) {
            end();
            return;
        }
        const QString target = backupTarget(chosen);
        // An existing target needs the user's confirmation; a new one is written straight away.
        if (!QFileInfo::exists(target)) {
            backUpTo(target, end);
            return;
        }
        prompts_.confirm("SET_FILE_OVERWRITE", MsgIcon::Information, [this, target, end](bool confirmed) {
            if (confirmed)
                backUpTo(target, end);
            else
                end();
        });
    });
    return true;
}

void SecuritySettings::backUpTo(const QString& target, const std::function<void()>& end)
{
    // The store itself is its own backup.
    if (isDatabaseFile(target)) {
        prompts_.showMessage("SET_MSG_STR_BAK_SUCCESS", MsgIcon::Information);
        end();
        return;
    }
    const MecCode code = device_.backUpDatabase(target);
    // Success and failure are both shown with the information icon.
    prompts_.showMessage(code == mec::Ok ? "SET_MSG_STR_BAK_SUCCESS" : "SET_MSG_STR_BAK_FAIL",
                         MsgIcon::Information);
    end();
}

bool SecuritySettings::restore(std::function<void()> done)
{
    if (!begin())
        return false;
    const std::function<void()> end = ending(std::move(done));
    prompts_.chooseFile(SecurityPrompts::FileDialog::Open, [this, end](const QString& chosen) {
        if (chosen.isEmpty()) {
            end();
            return;
        }
        const QString source = restoreSource(chosen);
        // Checked before existence, so picking the store itself reports success without loading
        // anything.
        if (isDatabaseFile(source)) {
            prompts_.showMessage("SET_MSG_STR_RESTORE_SUCCESS", MsgIcon::Information);
            end();
            return;
        }
        if (!QFileInfo::exists(source)) {
            prompts_.showMessage("SET_MSG_STR_RESTORE_FAIL", MsgIcon::Information);
            end();
            return;
        }
        // Only a successful load calls dataRestored, and it does so before the message is shown.
        const MecCode code = device_.loadDatabase(source);
        if (code == mec::Ok)
            prompts_.dataRestored();
        prompts_.showMessage(code == mec::Ok ? "SET_MSG_STR_RESTORE_SUCCESS" : "SET_MSG_STR_RESTORE_FAIL",
                             MsgIcon::Information);
        end();
    });
    return true;
}
