#include "settings/FactoryReset.h"

#include "config/AllConfigFile.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"

#include <cstring>

FactoryReset::FactoryReset(AllConfigFile& settings) : settings_(settings) {}

void FactoryReset::setCardStep(const char* failureKey, Step step)
{
    for (Entry& entry : steps_) {
        if (failureKey && entry.failureKey && std::strcmp(entry.failureKey, failureKey) == 0) {
            entry.step = std::move(step);
            return;
        }
    }
    steps_.push_back({failureKey, std::move(step)});
}

void FactoryReset::addDeviceSteps(Step profileStep)
{
    setCardStep("SET_FCTRY_ADD_STR_Net", [this] {
        if (MEC_SetNetworkSelectMode(5) != mec::Ok)
            return false;
        settings_.record().autoSelectMode = 0;
        return true;
    });
    setCardStep("SET_FCTRY_ADD_STR_SMSLoc", [this] {
        if (MEC_SetSmsSaveLocation(0) != mec::Ok)
            return false;
        setAllConfigText(settings_.record().smsStorage, QStringLiteral("2"));
        return true;
    });
    if (profileStep)
        setCardStep(nullptr, std::move(profileStep));
}

FactoryReset::Outcome FactoryReset::run(bool cardInService)
{
    QString failures;
    if (cardInService) {
        for (const Entry& entry : steps_) {
            if (entry.step() || !entry.failureKey)
                continue;
            if (!failures.isEmpty())
                failures += QStringLiteral("and");
            failures += langText(entry.failureKey);
        }
    }
    if (!failures.isEmpty())
        failures = QStringLiteral("(") + langText("SET_FCTRY_ADD_STR") + failures + QStringLiteral(")");
    Outcome outcome;
    outcome.written = settings_.writeFactoryRecord();
    outcome.text = outcome.written ? langText("SET_FCTRY_SUCCESS_STR") + failures
                                   : langText("SET_MSG_STR_SETINGFAILTRYAGAIN");
    return outcome;
}
