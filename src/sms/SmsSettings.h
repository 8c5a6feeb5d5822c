#pragma once

// The message settings without their page: the four values kept in the
// general settings record, how the page's controls show them, and what
// Apply and a ready SIM do with the card and the library.

#include "device/MecApi.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class AllConfigFile;

// The library calls the message settings make. The program uses the
// device-control library (deviceSmsSettings()); tests may give a fake.
class SmsSettingsLibrary {
public:
    virtual ~SmsSettingsLibrary() = default;
    virtual MecCode GetSmsCenter(char* number) = 0; // mecsms::CenterSize bytes
    virtual MecCode SetSmsCenter(const char* number) = 0;
    virtual MecCode GetSmsSaveLocation(std::uint32_t* location) = 0;
    virtual MecCode SetSmsSaveLocation(std::uint8_t location) = 0;
    virtual MecCode SetSmsConfig(MecSmsConfig config) = 0;
};

// The device-control library itself.
SmsSettingsLibrary& deviceSmsSettings();

// The values as the page's controls hold them.
struct SmsSettingsChoice {
    QString centre;
    int validity = 3; // item of the validity box: 12 hours, a day, a week, the longest
    int report = 1;   // 0 delivery reports on, 1 off
    int location = 0; // 0 the card's choice, 1 SIM, 2 PC
};

class SmsSettings {
public:
    // What the centre field takes.
    static constexpr const char* CentreCharacters = "+0123456789";
    static constexpr int CentreMaxLength = 32;

    SmsSettings(AllConfigFile& settings, SmsSettingsLibrary& library);

    // The stored values as the controls show them. A damaged record shows
    // what the library makes of it: a validity that does not start with
    // "0" to "2" is the longest, a report text that does not read as a
    // number other than 0 asks for reports, a location that does not
    // start with "1" or "2" is the card's choice.
    SmsSettingsChoice stored() const;
    QString storedCentre() const;

    // The SIM is ready: the card's centre (empty when it cannot be read)
    // and save location become the stored ones, and the library gets them.
    void readFromCard();
    // The card's centre becomes the stored one (empty when it cannot be
    // read); returns it.
    QString refreshCentre();

    // Stores validity and report; with a ready card also sets the centre
    // and the save location in it, each kept as stored only when the card
    // took it; then hands the stored values to the library. Returns the
    // language keys of the boxes to show, in order.
    QStringList apply(const SmsSettingsChoice& choice, bool cardReady);

    // Hands the stored values to the library (MEC_SetSmsConfig).
    void pushConfig();

    // A centre number that may go to the card: a '+' only in front, then
    // one or more ASCII digits, at most CentreMaxLength characters in all.
    static bool isCentreNumber(const QString& number);

private:
    bool setCentre(const QString& number);
    bool setLocation(int location);

    AllConfigFile& settings_;
    SmsSettingsLibrary& library_;
};
