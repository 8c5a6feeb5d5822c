#pragma once

#include "device/DeviceLibrary.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"
#include "TempFolder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

// What the library's callbacks reported, for the tests to wait on.
struct CallbackLog {
    std::mutex lock;
    std::vector<int> meStates;
    std::vector<std::string> networkTypes;
    std::vector<std::string> operators;
    std::vector<std::string> roaming;
    std::vector<std::pair<int, int>> arrivals;  // storage, index
    std::vector<std::pair<std::string, std::string>> flashes;  // number, text
    struct Report {
        int result;
        std::string number, time;
    };
    std::vector<Report> reports;

    void clear();
    static CallbackLog& instance();
};

// card.ini in the folder chooses the virtual card with the shipped scenario,
// changed: section -> members to replace, or a whole list (phonebooks).
void useVirtualCard(const TempFolder& dir, const QJsonObject& changes);

bool waitFor(const std::function<bool()>& condition, int ms = 5000);

// A control-socket command to the running virtual card; its reply.
std::string cardControl(const std::string& line);
// How many of the command lines the card took lately (its `lines`, the
// latest 256) begin with prefix ("AT+CFUN=1", "AT+CPMS=\"ME\"").
long cardLinesStartingWith(const std::string& prefix);

// Unlocks the SIM (PIN 1234) and turns event reporting on, as the bring-up
// does.
void bringUpCard();
// Every record of a storage through MEC_LoadMessages and the First/Next walk.
std::vector<MEC_SMS_RECORD> loadMessages(std::uint8_t storage);

// The library started on the virtual card with the shipped scenario, or a
// variant of it, in a temporary run folder.
class LibraryTest : public ::testing::Test {
protected:
    // Changes to the shipped scenario: section -> members to replace.
    virtual QJsonObject scenarioChanges() const { return {}; }

    void SetUp() override;
    void TearDown() override;

    // A control-socket command to the virtual card; its reply.
    std::string control(const std::string& line);
    // Unlocks the SIM and turns event reporting on, as the bring-up does.
    void bringUp();
    std::size_t commandsSent() const;

    TempFolder dir;
    MecCode startCode = 0;
};
