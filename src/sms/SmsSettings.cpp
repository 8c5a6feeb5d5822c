#include "sms/SmsSettings.h"

#include "business/MessageSettings.h"
#include "config/AllConfigFile.h"
#include "device/MecCodes.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(smsSettingsLog, "datacard.smssettings")

namespace {

class DeviceSmsSettings : public SmsSettingsLibrary {
public:
    MecCode GetSmsCenter(char* number) override { return MEC_GetSmsCenter(number); }
    MecCode SetSmsCenter(const char* number) override { return MEC_SetSmsCenter(number); }
    MecCode GetSmsSaveLocation(std::uint32_t* location) override { return MEC_GetSmsSaveLocation(location); }
    MecCode SetSmsSaveLocation(std::uint8_t location) override { return MEC_SetSmsSaveLocation(location); }
    MecCode SetSmsConfig(MecSmsConfig config) override { return MEC_SetSmsConfig(config); }
};

constexpr int kLongestValidity = 3;
constexpr int kReportOff = 1;
constexpr int kLastLocation = 2;

QString locationDigit(int location)
{
    return QString(QChar(u'0' + location));
}

} // namespace

SmsSettingsLibrary& deviceSmsSettings()
{
    static DeviceSmsSettings library;
    return library;
}

SmsSettings::SmsSettings(AllConfigFile& settings, SmsSettingsLibrary& library)
    : settings_(settings), library_(library)
{
}

SmsSettingsChoice SmsSettings::stored() const
{
    // Read as the library reads the record, so the page shows what is used.
    const SmsConfigRecord used = settings_.smsConfig();
    SmsSettingsChoice choice;
    choice.centre = storedCentre();
    choice.validity = used.validity >= '0' && used.validity <= '2' ? used.validity - '0' : kLongestValidity;
    choice.report = used.report == 1 ? 0 : kReportOff;
    choice.location = used.storage == '1' || used.storage == '2' ? used.storage - '0' : 0;
    return choice;
}

QString SmsSettings::storedCentre() const
{
    return allConfigText(settings_.record().smsCenter);
}

QString SmsSettings::refreshCentre()
{
    char number[mecsms::CenterSize + 1] = {};
    QString centre;
    if (library_.GetSmsCenter(number) == mec::Ok)
        centre = allConfigText(number, mecsms::CenterSize);
    setAllConfigText(settings_.record().smsCenter, centre);
    return storedCentre();
}

void SmsSettings::readFromCard()
{
    refreshCentre();
    std::uint32_t location = 0;
    if (library_.GetSmsSaveLocation(&location) == mec::Ok) {
        if (location <= kLastLocation)
            setAllConfigText(settings_.record().smsStorage, locationDigit(static_cast<int>(location)));
        else
            qCWarning(smsSettingsLog) << "save location" << location << "is none of 0, 1, 2; kept"
                                      << allConfigText(settings_.record().smsStorage);
    }
    pushConfig();
}

bool SmsSettings::isCentreNumber(const QString& number)
{
    if (number.isEmpty() || number.size() > CentreMaxLength)
        return false;
    const QStringView digits = QStringView(number).mid(number.front() == u'+' ? 1 : 0);
    return !digits.isEmpty()
           && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool SmsSettings::setCentre(const QString& number)
{
    // The number goes into an AT command line: nothing else than a plain
    // number is handed on, whatever the field let through.
    if (!isCentreNumber(number)) {
        qCWarning(smsSettingsLog) << "centre number refused before the card:" << number;
        return false;
    }
    if (const MecCode code = library_.SetSmsCenter(number.toLatin1().constData()); code != mec::Ok) {
        qCWarning(smsSettingsLog) << "the card did not take the centre number" << number << "code" << code;
        return false;
    }
    setAllConfigText(settings_.record().smsCenter, number);
    return true;
}

bool SmsSettings::setLocation(int location)
{
    if (location < 0 || location > kLastLocation)
        return false;
    if (const MecCode code = library_.SetSmsSaveLocation(static_cast<std::uint8_t>(location)); code != mec::Ok) {
        qCWarning(smsSettingsLog) << "the card did not take the save location" << location << "code" << code;
        return false;
    }
    setAllConfigText(settings_.record().smsStorage, locationDigit(location));
    return true;
}

QStringList SmsSettings::apply(const SmsSettingsChoice& choice, bool cardReady)
{
    AllConfig& record = settings_.record();
    setAllConfigText(record.validity, QString::number(std::clamp(choice.validity, 0, kLongestValidity)));
    setAllConfigText(record.deliveryReport, choice.report == 0 ? QStringLiteral("0") : QStringLiteral("1"));

    QStringList keys;
    if (cardReady) {
        const bool centreSet = setCentre(choice.centre);
        if (!centreSet)
            keys << QStringLiteral("SET_CSCA_FAIL");
        const bool locationSet = setLocation(choice.location);
        if (!locationSet)
            keys << QStringLiteral("SET_SMSLOC_FAIL");
        if (centreSet && locationSet)
            keys << QStringLiteral("SET_MSG_STR_SETINGSUCCESS");
    } else {
        keys << QStringLiteral("SET_MSG_STR_SETINGSUCCESS");
    }
    pushConfig();
    return keys;
}

void SmsSettings::pushConfig()
{
    library_.SetSmsConfig(mecSmsConfig(settings_.smsConfig()));
}
