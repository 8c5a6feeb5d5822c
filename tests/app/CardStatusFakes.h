#pragma once

// A card and a main window for the card-state machine, played by the test:
// the card answers each operation as scripted and records the calls; the
// window records what it was asked.

#include "app/CardDevice.h"
#include "app/CardStatusHost.h"

#include <map>
#include <string>
#include <vector>

struct ScriptedDevice : CardDevice {
    // Result codes by operation name ("echo", "getPinState", ...); 0 when
    // not given. Outputs below.
    std::map<std::string, MecCode> codes;
    std::uint8_t netLockSupported = 0;
    std::uint8_t mode = 5;
    std::uint8_t pinState = 0;
    std::uint8_t lockStatus = 1;
    std::uint8_t unlockStatus = 1;
    std::uint8_t pinEnabled = 1;
    int csq = 20;
    int power = 255;
    NetworkParameters network{"UMTS", 2};
    OperatorParameters op{"China Unicom", "ROAM_OFF"};
    std::string spn;
    std::vector<std::string> calls;

    MecCode call(const std::string& name, const std::string& argument = {});

    MecCode echo() override { return call("echo"); }
    MecCode clearEcho() override { return call("clearEcho"); }
    MecCode isNetSupportLock(std::uint8_t& supported) override;
    MecCode getOperationMode(std::uint8_t& m) override;
    MecCode setOperationMode(std::uint8_t m) override { return call("setOperationMode", std::to_string(m)); }
    MecCode getPinState(std::uint8_t& state) override;
    MecCode setPin(const std::string& code, const std::string& newPin) override;
    MecCode netcardStart() override { return call("netcardStart"); }
    MecCode netcardStop() override { return call("netcardStop"); }
    MecCode getNetworkPara(NetworkParameters& out) override;
    MecCode getZdonPara(OperatorParameters& out) override;
    MecCode getCsq(int& level) override;
    MecCode getCspower(int& value) override;
    MecCode ifPinEnable(std::uint8_t& enabled) override;
    MecCode testSimState() override { return call("testSimState"); }
    MecCode getNetLockStatus(std::uint8_t& status) override;
    MecCode unlockNet(const std::string& code, std::uint8_t& status) override;
    MecCode readServiceProviderName(std::string& name) override;
    MecCode poweroff() override { return call("poweroff"); }
    MecCode setCheckCard(bool enabled) override { return call("setCheckCard", enabled ? "1" : "0"); }
    MecCode readFieldSizes() override { return call("readFieldSizes"); }
    MecCode setModemPara(const ModemParameters& p) override
    {
        std::string args = (p.pdpType + QLatin1Char(',') + p.apn + QLatin1Char(',') + p.pdpAddress).toStdString();
        if (p.hasCredentials)
            args += "," + std::to_string(p.authProtocol) + "," + p.userName.toStdString();
        return call("setModemPara", args);
    }
};

struct RecordingHost : CardStatusHost {
    std::vector<CardState> posted;
    std::vector<CardState> told;
    std::vector<std::string> actions;  // dialogs, messages, popups, tray
    std::vector<QString> messages;
    int dataState = 0;
    bool busyCall = false;
    bool windowEnabled = true;
    int trayIcon = -1;
    bool pinEnabledSaved = false;

    void postCardState(CardState state) override { posted.push_back(state); }
    void closeStartScreen() override { actions.push_back("closeStartScreen"); }
    void tellWindows(CardState state) override { told.push_back(state); }
    void clearEventIndications() override {}
    void showInternetOff() override {}
    void setTrayIcon(int index) override { trayIcon = index; }
    void showSignalInTray(bool) override {}
    void trayOnService(bool) override {}
    void stopSound() override {}
    void showDialUpPanel() override {}
    void setMainWindowEnabled(bool enabled) override { windowEnabled = enabled; }
    void openPinDialog() override { actions.push_back("pinDialog"); }
    void openPukDialogs() override { actions.push_back("pukDialogs"); }
    void askForNewPin() override { actions.push_back("newPinDialog"); }
    void openUnlockDialog() override { actions.push_back("unlockDialog"); }
    void closeCodeDialogs() override { actions.push_back("closeCodeDialogs"); }
    void showMessage(const QString& text, int) override { messages.push_back(text); }
    void showBatteryPopup(int kind, const QString&) override { actions.push_back("batteryPopup" + std::to_string(kind)); }
    int dataConnectionState() const override { return dataState; }
    bool callBusy() const override { return busyCall; }
    void savePinEnabled(bool enabled) override { pinEnabledSaved = enabled; }
    std::optional<ModemParameters> defaultModemParameters() override
    {
        if (!modemParametersReadable)
            return std::nullopt;
        ModemParameters p;
        p.pdpType = QStringLiteral("IP");
        p.apn = QString::fromStdString(modemApn);
        return p;
    }
    std::string modemApn = "internet";
    bool modemParametersReadable = true;
};
