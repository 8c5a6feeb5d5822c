/*
 * Runs the factory reset as a chain of steps that answer later. setCardStep keeps an ordered list
 * in which a repeated failure key replaces its entry. run starts the chain, and each step's
 * completion adds any failure text and then starts the next step. finish writes the general
 * settings record, builds the report text and hands it once to the stored completion.
 */
#include "settings/FactoryReset.h"

#include "business/CardRequest.h"
#include "config/AllConfigFile.h"
#include "config/ResStringManager.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"

#include <cstring>
#include <memory>

FactoryReset::FactoryReset(AllConfigFile& settings) : settings_(settings) {}

// A null key never matches, so every null-keyed step is appended rather than replaced. A matched
// step keeps its place in the order.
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
    setCardStep("SET_FCTRY_ADD_STR_Net", [this](StepDone done) {
        // Only a successful answer changes the stored record. Either way, the step reports whether
        // the card accepted.
        askCard(&context_, [] { return MEC_SetNetworkSelectMode(5); }, CardDone<>([this, done](MecCode code) {
            if (code == mec::Ok)
                settings_.record().autoSelectMode = 0;
            done(code == mec::Ok);
        }));
    });
    setCardStep("SET_FCTRY_ADD_STR_SMSLoc", [this](StepDone done) {
        askCard(&context_, [] { return MEC_SetSmsSaveLocation(0); }, CardDone<>([this, done](MecCode code) {
            if (code == mec::Ok)
                setAllConfigText(settings_.record().smsStorage, QStringLiteral("2"));
            done(code == mec::Ok);
        }));
    });
    if (profileStep)
        setCardStep(nullptr, std::move(profileStep));
}

// A second run while one is active is refused, and the active run's failures and completion are
// left untouched. With the card out of service no step runs, and only the record is written.
bool FactoryReset::run(bool cardInService, std::function<void(const Outcome&)> done)
{
    if (running_)
        return false;
    running_ = true;
    failures_.clear();
    done_ = std::move(done);
    if (cardInService)
        runStep(0);
    else
        finish();
    return true;
}

void FactoryReset::runStep(std::size_t index)
{
    if (index >= steps_.size()) {
        finish();
        return;
    }
    // A step answers once; an answer after the reset ended is ignored.
    auto answered = std::make_shared<bool>(false);
    steps_[index].step([this, index, answered](bool ok) {
        if (*answered || !running_)
            return;
        *answered = true;
        // Failures of null-keyed steps go unreported. Several failures are joined by the "and"
        // text, so steps A and B failing give A, "and", B.
        const char* key = steps_[index].failureKey;
        if (!ok && key) {
            if (!failures_.isEmpty())
                failures_ += QStringLiteral("and");
            failures_ += langText(key);
        }
        runStep(index + 1);
    });
}

void FactoryReset::finish()
{
    QString failures = failures_;
    if (!failures.isEmpty())
        failures = QStringLiteral("(") + langText("SET_FCTRY_ADD_STR") + failures + QStringLiteral(")");
    Outcome outcome;
    outcome.written = settings_.writeFactoryRecord();
    outcome.text = outcome.written ? langText("SET_FCTRY_SUCCESS_STR") + failures
                                   : langText("SET_MSG_STR_SETINGFAILTRYAGAIN");
    running_ = false;
    // The completion is moved out and running_ is cleared before it is called, so the callback may
    // start a new run.
    std::function<void(const Outcome&)> done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(outcome);
}
