#include "settings/SecuritySettings.h"

#include "app/Ui_messagebox.h"
#include "config/AllConfigFile.h"
#include "config/ResStringManager.h"
#include "device/MecCodes.h"

#include <QFileInfo>

namespace {

class DeviceSecurity final : public SecurityLibrary {
public:
    MecCode GetPinState(std::uint8_t* state) override { return MEC_GetPinState(state); }
    MecCode SetPin(const char* code, const char* newPin) override { return MEC_SetPin(code, newPin); }
    MecCode IfPinEnable(std::uint8_t* enabled) override { return MEC_IfPinEnable(enabled); }
    MecCode SetPinEnable(std::uint8_t enable, const char* pin) override { return MEC_SetPinEnable(enable, pin); }
    MecCode ChangePinPasswd(const char* oldPin, const char* newPin) override
    {
        return MEC_ChangePinPasswd(oldPin, newPin);
    }
    MecCode BackUpDBToFile(const char* path) override { return MEC_BackUpDBToFile(path); }
    MecCode LoadDBFromFile(const char* path) override { return MEC_LoadDBFromFile(path); }
};

QByteArray latin(const QString& code)
{
    return code.toLatin1();
}

} // namespace

SecurityLibrary& deviceSecurity()
{
    static DeviceSecurity library;
    return library;
}

SecuritySettings::SecuritySettings(AllConfigFile& settings, SecurityLibrary& library, SecurityPrompts& prompts,
                                   QString databaseFile)
    : settings_(settings), library_(library), prompts_(prompts), databaseFile_(std::move(databaseFile))
{
}

void SecuritySettings::readPinEnabled()
{
    std::uint8_t enabled = 0;
    if (library_.IfPinEnable(&enabled) == mec::Ok)
        settings_.record().pinEnabled = enabled ? 1 : 0;
}

bool SecuritySettings::storedPinEnabled() const
{
    return settings_.record().pinEnabled != 0;
}

bool SecuritySettings::storedNoStandby() const
{
    return settings_.record().noStandby != 0;
}

bool SecuritySettings::apply(bool pinEnabled, bool noStandby)
{
    settings_.record().noStandby = noStandby ? 1 : 0;
    bool shown = pinEnabled;
    if (pinEnabled != storedPinEnabled()) {
        const QString pin = prompts_.askCode(langText("SET_CKB_STR_USEPIN"), langText("SET_MSG_STR_INPUTPIN"));
        if (pin.isEmpty()) {
            prompts_.showMessage(pinEnabled ? "SET_MSG_STR_PINSETINGFAIL" : "SET_MSG_STR_FORBIDPINSETINGFAIL",
                                 MsgIcon::Warning);
            return !pinEnabled;
        }
        const MecCode code = library_.SetPinEnable(pinEnabled ? 1 : 0, latin(pin).constData());
        if (code == mec::Blocked) {
            if (!unblockWithPuk({"SET_MSG_STR_NOINPUTPUK", "SET_BTN_STR_REVISEPIN"}))
                return !pinEnabled;
            // A SIM that asked for its PUK has its PIN request on.
            settings_.record().pinEnabled = 1;
            shown = true;
        } else if (code != mec::Ok) {
            prompts_.showMessage(code == mec::WrongPassword ? "SET_MSG_STR_PINUNCORRECT" : "SET_MSG_STR_COMMANDFAIL",
                                 MsgIcon::Warning);
            return !pinEnabled;
        } else {
            settings_.record().pinEnabled = pinEnabled ? 1 : 0;
        }
    }
    if (settings_.save())
        prompts_.showMessage("SET_MSG_STR_SETINGSUCCESS", MsgIcon::Information);
    else
        prompts_.showMessage("SET_MSG_STR_OPENALLCONFIGERROR", MsgIcon::Warning);
    return shown;
}

void SecuritySettings::changePin()
{
    std::uint8_t state = 0;
    if (library_.GetPinState(&state) != mec::Ok) {
        prompts_.showMessage("SET_MSG_STR_COMMANDFAIL", MsgIcon::Warning);
        return;
    }
    if (state == 1)
        return;
    if (state == 2) {
        unblockWithPuk({});
        return;
    }
    std::uint8_t enabled = 0;
    if (library_.IfPinEnable(&enabled) != mec::Ok)
        return;
    if (!enabled) {
        prompts_.showMessage("SET_MSG_STR_USEPIN_PLEASE", MsgIcon::Information);
        return;
    }
    const QString current = prompts_.askCode(langText("SET_BTN_STR_REVISEPIN"), langText("SET_MSG_STR_INPUTPIN"));
    if (current.isEmpty()) {
        prompts_.showMessage("SET_MSG_STR_CANCELREVISEPIN", MsgIcon::Warning);
        return;
    }
    const QString newPin = askNewPin("SET_BTN_STR_REVISEPIN");
    if (newPin.isEmpty())
        return;
    const MecCode code = library_.ChangePinPasswd(latin(current).constData(), latin(newPin).constData());
    if (code == mec::Ok) {
        prompts_.showMessage("SET_MSG_STR_NEWPINUSE", MsgIcon::Warning);
    } else if (code == mec::WrongPassword || code == mec::Blocked) {
        prompts_.showMessage("SET_MSG_STR_PINUNCORRECT", MsgIcon::Warning);
        if (code == mec::Blocked)
            unblockWithPuk({});
    } else {
        prompts_.showMessage("SET_MSG_STR_COMMANDFAIL", MsgIcon::Warning);
    }
}

QString SecuritySettings::askNewPin(const char* titleKey)
{
    const QString title = langText(titleKey);
    for (;;) {
        const QString first = prompts_.askCode(title, langText("SET_MSG_STR_INPUTNEWPIN"));
        if (first.isEmpty()) {
            prompts_.showMessage("SET_MSG_STR_CANCELINPUTNEWPIN", MsgIcon::Information);
            return {};
        }
        const QString again = prompts_.askCode(title, langText("SET_MSG_STR_INPUTNEWPINAGAIN"));
        if (again.isEmpty()) {
            prompts_.showMessage("SET_MSG_STR_CANCELINPUTNEWPIN", MsgIcon::Information);
            return {};
        }
        if (first == again)
            return first;
        prompts_.showMessage("SET_MSG_STR_DIFFPININPUTAGAIN", MsgIcon::Information);
    }
}

bool SecuritySettings::unblockWithPuk(const UnblockStyle& style)
{
    const QString puk = prompts_.askCode(langText("SET_MSG_STR_PINLOCKER"), langText("SET_MSG_STR_INPUTPUK"));
    bool unblocked = false;
    if (puk.isEmpty()) {
        if (style.emptyPukKey)
            prompts_.showMessage(style.emptyPukKey, MsgIcon::Information);
    } else if (const QString newPin = askNewPin(style.newPinTitleKey); !newPin.isEmpty()) {
        const MecCode code = library_.SetPin(latin(puk).constData(), latin(newPin).constData());
        if (code == mec::Ok)
            unblocked = true;
        prompts_.showMessage(code == mec::Ok              ? "SET_MSG_STR_SIMUNLOCKED"
                             : code == mec::WrongPassword ? "SET_MSG_STR_PUKINCORRECT"
                                                          : "SET_MSG_STR_COMMANDFAIL",
                             MsgIcon::Warning);
    }
    if (!unblocked)
        prompts_.pinCancelled();
    return unblocked;
}

QString SecuritySettings::backupTarget(const QString& chosen)
{
    const QString name = QFileInfo(chosen).fileName();
    if (name.size() < 5 || !name.endsWith(QLatin1String(".dat")))
        return chosen + QLatin1String(".dat");
    return chosen;
}

QString SecuritySettings::restoreSource(const QString& chosen)
{
    // Only the file's own name counts: the folders above it may well hold
    // dots ("~/.local/...").
    if (!QFileInfo(chosen).fileName().contains(QLatin1Char('.')))
        return chosen + QLatin1String(".dat");
    return chosen;
}

bool SecuritySettings::isDatabaseFile(const QString& path) const
{
    const QFileInfo target(path);
    const QFileInfo store(databaseFile_);
    if (target.exists() && store.exists())
        return target.canonicalFilePath() == store.canonicalFilePath();
    return target.absoluteFilePath() == store.absoluteFilePath();
}

void SecuritySettings::backup()
{
    const QString chosen = prompts_.chooseFile(SecurityPrompts::FileDialog::Save);
    if (chosen.isEmpty())
        return;
    const QString target = backupTarget(chosen);
    if (QFileInfo::exists(target) && !prompts_.confirm("SET_FILE_OVERWRITE", MsgIcon::Information))
        return;
    // The store itself is its own backup.
    if (isDatabaseFile(target)) {
        prompts_.showMessage("SET_MSG_STR_BAK_SUCCESS", MsgIcon::Information);
        return;
    }
    const MecCode code = library_.BackUpDBToFile(target.toLocal8Bit().constData());
    prompts_.showMessage(code == mec::Ok ? "SET_MSG_STR_BAK_SUCCESS" : "SET_MSG_STR_BAK_FAIL", MsgIcon::Information);
}

void SecuritySettings::restore()
{
    const QString chosen = prompts_.chooseFile(SecurityPrompts::FileDialog::Open);
    if (chosen.isEmpty())
        return;
    const QString source = restoreSource(chosen);
    if (isDatabaseFile(source)) {
        prompts_.showMessage("SET_MSG_STR_RESTORE_SUCCESS", MsgIcon::Information);
        return;
    }
    if (!QFileInfo::exists(source)) {
        prompts_.showMessage("SET_MSG_STR_RESTORE_FAIL", MsgIcon::Information);
        return;
    }
    const MecCode code = library_.LoadDBFromFile(source.toLocal8Bit().constData());
    if (code == mec::Ok)
        prompts_.dataRestored();
    prompts_.showMessage(code == mec::Ok ? "SET_MSG_STR_RESTORE_SUCCESS" : "SET_MSG_STR_RESTORE_FAIL",
                         MsgIcon::Information);
}
