// The contact store's work with the card through the card client: a
// phonebook of the card read in steps that a cancel stops between two, and
// writes whose answers the store takes in whoever asked.

#include "PbStoreFixture.h"

#include <QObject>

#include <optional>

namespace {

class PbCardRequests : public PbStoreTest {
protected:
    void SetUp() override
    {
        for (const char* name : {"Li", "Wang", "Zhao"})
            book.add(pbContact(name, {"1380000000"}, Sim));
        open();
        sizesAsked.clear();
    }
};

TEST_F(PbCardRequests, ALoadAsksStepByStepAndTakesItsListOnlyAtTheEnd)
{
    const struct {
        std::uint8_t storage;
        int steps;
        std::vector<int> sizes;
        std::vector<std::string> calls;
    } cases[] = {
        {Sim, 4, {Pc, Sim, Card}, {"load 0"}},
        {Card, 1, {}, {"load 1", "load groups 1"}},
    };
    for (const auto& c : cases) {
        sizesAsked.clear();
        book.calls.clear();
        PbCardLoad load(*store, settings);
        int steps = 0;
        std::optional<std::uint16_t> end;
        ASSERT_TRUE(load.start(c.storage, [&] { return ++steps > 0; }, [&](std::optional<std::uint16_t> code) { end = code; }));
        EXPECT_FALSE(load.start(c.storage, {}, {})) << "one load at a time";
        EXPECT_FALSE(end) << "nothing ends inside start";
        ASSERT_TRUE(settleCard());
        EXPECT_EQ(end, std::optional<std::uint16_t>(c.storage == Sim ? 0 : 13));
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(sizesAsked, c.sizes);
        EXPECT_EQ(book.calls, c.calls);
        EXPECT_FALSE(load.running());
    }
    EXPECT_EQ(names(Sim), (std::vector<std::string>{"Li", "Wang", "Zhao"}));
}

TEST_F(PbCardRequests, ALoadStoppedBeforeAStepAsksNothingMoreAndChangesNothing)
{
    capacity[Sim] = 7;
    for (int stopAt = 0; stopAt < 4; ++stopAt) {
        sizesAsked.clear();
        book.calls.clear();
        PbCardLoad load(*store, settings);
        int steps = 0;
        std::optional<std::optional<std::uint16_t>> end;
        load.start(Sim, [&] { return steps++ < stopAt; }, [&](std::optional<std::uint16_t> code) { end = code; });
        ASSERT_TRUE(settleCard());
        ASSERT_TRUE(end) << stopAt;
        EXPECT_FALSE(*end) << "stopped, not loaded";
        EXPECT_EQ(sizesAsked.size(), static_cast<std::size_t>(std::min(stopAt, 3))) << stopAt;
        EXPECT_TRUE(book.calls.empty()) << "the SIM is never read: " << stopAt;
        EXPECT_TRUE(names(Sim).empty()) << stopAt;
        EXPECT_EQ(settings.FieldLimitsFor(Sim, pblimit::KindSingleByte).entry[pblimit::Capacity], stopAt == 3 ? 7 : 250)
            << "the sizes read are taken only with all three: " << stopAt;
    }
}

TEST_F(PbCardRequests, ACancelledLoadOrOneWhoseOwnerWentEndsUnheard)
{
    for (const bool ownerGoes : {false, true}) {
        book.calls.clear();
        auto load = std::make_unique<PbCardLoad>(*store, settings);
        bool heard = false;
        int steps = 0;
        load->start(Sim, [&] { return ++steps > 0; }, [&](std::optional<std::uint16_t>) { heard = true; });
        // The first request is on its way to the card thread.
        if (ownerGoes)
            load.reset();
        else
            load->cancel();
        ASSERT_TRUE(settleCard());
        EXPECT_FALSE(heard);
        EXPECT_EQ(steps, 1) << "the step under way may end, no further one is asked";
        EXPECT_TRUE(book.calls.empty());
        EXPECT_TRUE(names(Sim).empty());
        if (load) {
            EXPECT_FALSE(load->running());
        }
    }
}

TEST_F(PbCardRequests, WritesChangeTheListOnlyAfterTheLibraryAndAnswerLater)
{
    ASSERT_EQ(load(Sim), 0);
    MEC_CONTACT_RECORD wang = *s().FirstContact(Sim);
    wang = *s().NextContact(Sim);
    std::strcpy(wang.name, "Wang Wei");
    const struct {
        PbAsk ask;
        std::uint16_t failWith;
        std::vector<std::string> names;
    } cases[] = {
        {PbAsk::Update, 1, {"Li", "Wang", "Zhao"}},
        {PbAsk::Remove, 1, {"Li", "Wang", "Zhao"}},
        {PbAsk::Update, 0, {"Li", "Wang Wei", "Zhao"}},
        {PbAsk::Remove, 0, {"Li", "Zhao"}},
    };
    for (const auto& c : cases) {
        book.failWith = c.failWith;
        bool answered = false;
        if (c.ask == PbAsk::Update)
            s().requestUpdate(nullptr, wang, [&](const PbWrite&) { answered = true; });
        else
            s().requestRemove(nullptr, wang.index, Sim, [&](const PbWrite&) { answered = true; });
        EXPECT_FALSE(answered) << "the answer comes from the event loop";
        ASSERT_TRUE(settleCard());
        EXPECT_TRUE(answered);
        EXPECT_EQ(names(Sim), c.names) << c.failWith;
    }
}

TEST_F(PbCardRequests, AWriteWhoseWindowWentIsTakenInAndNotTold)
{
    ASSERT_EQ(load(Sim), 0);
    auto window = std::make_unique<QObject>();
    bool told = false;
    s().requestAdd(window.get(), pbContact("Sun", {"13900000000"}, Sim), [&](const PbWrite&) { told = true; });
    window.reset();
    ASSERT_TRUE(settleCard());
    EXPECT_FALSE(told);
    EXPECT_EQ(names(Sim), (std::vector<std::string>{"Li", "Wang", "Zhao", "Sun"})) << "the list follows the library";
    EXPECT_EQ(s().ContactCount(Sim), 4);
    EXPECT_EQ(book.contacts[Sim].size(), 4u);
}

} // namespace
