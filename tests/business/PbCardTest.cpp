// The contact store through the real library: the business layer started
// on the virtual card in a temporary run folder, the PC's contacts in its
// database there; the SIM read and written through the card client.

#include "PackedField.h"
#include "business/PbForwarders.h"
#include "business/SmsForwarders.h"
#include "business/TBL_base.h"
#include "device/DeviceLibrary.h"
#include "device/virtualcard/VirtualCard.h"
#include "LibraryFixture.h"
#include "PbSettled.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace pbstorage;

MEC_CONTACT_RECORD contact(const char* name, const char* number, std::uint8_t storage)
{
    MEC_CONTACT_RECORD r{};
    std::strncpy(r.name, name, sizeof r.name - 1);
    std::strncpy(r.numbers[0].number, number, sizeof r.numbers[0].number - 1);
    r.storage = storage;
    return r;
}

class PbOnCard : public ::testing::Test {
protected:
    void start(const QJsonObject& changes = {})
    {
        useVirtualCard(dir, changes);
        startLayer();
    }
    void startLayer()
    {
        StartupBusinessLayer(0, 400, 0);
        ASSERT_NE(businessRoot(), nullptr);
        bringUpCard();
    }
    void TearDown() override { ShutdownBusinessLayer(); }

    QJsonObject cardState()
    {
        auto* card = DeviceLibrary::instance().virtualCard();
        const std::string reply = card ? card->control("state") : std::string();
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(reply.find('{')))).object();
    }

    static std::uint16_t loadSim()
    {
        return loadSettled(businessRoot()->pb(), businessRoot()->settings(), Sim);
    }
    static PbWrite add(const MEC_CONTACT_RECORD& record) { return writeSettled(businessRoot()->pb(), PbAsk::Add, record); }

    std::string nameOf(std::uint8_t storage, const char* number)
    {
        MEC_CONTACT_RECORD found{};
        found.storage = storage;
        return pbFindContactByNumber(number, &found) == 0 ? found.name : "-";
    }

    TempFolder dir;
};

TEST_F(PbOnCard, AChineseNameWrittenToTheSimReadsBackEqual)
{
    start();
    ASSERT_EQ(loadSim(), 0);
    const int before = pbContactCount(Sim);
    EXPECT_EQ(nameOf(Sim, "13812345678"), "\xE5\xBC\xA0\xE4\xBC\x9F") << "张伟 of the card, found by the national form";
    const PbWrite r = add(contact("\xE6\xB5\x8B\xE8\xAF\x95\xE8\x81\x94\xE7\xB3\xBB", "13800138000", Sim));  // 测试联系
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(pbContactCount(Sim), before + 1);
    EXPECT_EQ(cardState()["phonebooks"].toObject()["SM"].toInt(), before + 1);

    ASSERT_EQ(loadSim(), 0);
    EXPECT_EQ(nameOf(Sim, "+8613800138000"), "\xE6\xB5\x8B\xE8\xAF\x95\xE8\x81\x94\xE7\xB3\xBB");
    MEC_CONTACT_RECORD found{};
    found.storage = Sim;
    ASSERT_EQ(pbFindContactByNumber("13800138000", &found), 0);
    EXPECT_EQ(valueOf(found.index), valueOf(r.record.index)) << "the place the library gave";
}

TEST_F(PbOnCard, AFullSimRefusesTheNextContactWithoutAskingTheCard)
{
    QJsonArray entries{QJsonObject{{"index", 1}, {"name", "One"}, {"number", "10001"}},
                       QJsonObject{{"index", 2}, {"name", "Two"}, {"number", "10002"}}};
    start({{"phonebooks", QJsonArray{QJsonObject{
                              {"name", "SM"}, {"capacity", 2}, {"numberLength", 20}, {"nameBytes", 14}, {"entries", entries}}}}});
    ASSERT_EQ(loadSim(), 0);
    ASSERT_EQ(pbContactCount(Sim), 2);
    ASSERT_EQ(fieldLimitsFor(Sim, 2).entry[pblimit::Capacity], 2);
    const double lines = cardState()["commandLines"].toDouble();
    EXPECT_EQ(add(contact("Three", "10003", Sim)).code, 4402);
    const QJsonObject after = cardState();
    EXPECT_EQ(after["commandLines"].toDouble(), lines + 0) << "no command went to the card";
    EXPECT_EQ(after["phonebooks"].toObject()["SM"].toInt(), 2);
    EXPECT_EQ(pbContactCount(Sim), 2);
}

TEST_F(PbOnCard, ASimContactSurvivesAReload)
{
    start();
    ASSERT_EQ(loadSim(), 0);
    ASSERT_EQ(add(contact("Neighbour", "13611112222", Sim)).code, 0);
    ASSERT_EQ(loadSim(), 0);
    EXPECT_EQ(nameOf(Sim, "+8613611112222"), "Neighbour");
    int listed = 0;
    for (auto r = pbFirstContact(Sim); r; r = pbNextContact(Sim))
        ++listed;
    EXPECT_EQ(listed, pbContactCount(Sim));
}

TEST_F(PbOnCard, AMessageShowsTheNameOfItsNumber)
{
    start();
    ASSERT_EQ(loadSim(), 0);
    auto* card = DeviceLibrary::instance().virtualCard();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->control("sms +8613912345678 from Wang").rfind("OK stored", 0), 0u);
    ASSERT_EQ(card->control("sms 13812345678 from Zhang").rfind("OK stored", 0), 0u);
    ASSERT_EQ(card->control("sms 10086 from nobody").rfind("OK stored", 0), 0u);

    std::map<std::string, std::string> names;
    ASSERT_TRUE(waitFor([&] {
        names.clear();
        for (std::uint8_t storage : {std::uint8_t{0}, std::uint8_t{1}}) {
            smsLoadStorage(storage);
            SMS_RECORD r{};
            r.storage = storage;
            for (auto code = smsFirstMessage(&r); code == 0; code = smsNextMessage(&r))
                names[r.text] = r.contactName;
        }
        return names.size() >= 3;
    }));
    EXPECT_EQ(names["from Wang"], "\xE7\x8E\x8B\xE8\x8A\xB3");  // 王芳
    EXPECT_EQ(names["from Zhang"], "\xE5\xBC\xA0\xE4\xBC\x9F");  // 张伟, stored international
    EXPECT_EQ(names["from nobody"], "");
}

} // namespace

namespace {

TEST_F(PbOnCard, APcContactAndGroupSurviveARestartAndComeFirstInTheMessageNames)
{
    start();
    MEC_GROUP_RECORD group{};
    group.recordSize = sizeof group;
    group.storage = Pc;
    std::strcpy(group.name, "Work");
    ASSERT_EQ(pbAddGroup(&group), 0);
    EXPECT_EQ(group.groupId, 2009u);
    // The same number as 王芳 on the SIM, named differently on the PC.
    MEC_CONTACT_RECORD pc = contact("Wang Fang (PC)", "+8613912345678", Pc);
    pc.groupId = group.groupId;
    ASSERT_EQ(pbAddContact(&pc), 0);

    ShutdownBusinessLayer();
    startLayer();
    ASSERT_EQ(pbContactCount(Pc), 1);
    EXPECT_EQ(nameOf(Pc, "13912345678"), "Wang Fang (PC)");
    MEC_GROUP_RECORD named{};
    ASSERT_EQ(pbGroupName(2009, Pc, &named), 0);
    EXPECT_STREQ(named.name, "Work");

    ASSERT_EQ(loadSim(), 0);
    auto* card = DeviceLibrary::instance().virtualCard();
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->control("sms +8613912345678 hello").rfind("OK stored", 0), 0u);
    std::string name;
    ASSERT_TRUE(waitFor([&] {
        for (std::uint8_t storage : {std::uint8_t{0}, std::uint8_t{1}}) {
            smsLoadStorage(storage);
            SMS_RECORD r{};
            r.storage = storage;
            for (auto code = smsFirstMessage(&r); code == 0; code = smsNextMessage(&r))
                if (std::string(r.text) == "hello")
                    name = r.contactName;
        }
        return !name.empty();
    }));
    EXPECT_EQ(name, "Wang Fang (PC)") << "the PC's name before the SIM's";
}

} // namespace
