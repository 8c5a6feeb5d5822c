/*
 * Starts each voice test on a ScriptedCard on a pseudo-terminal that answers from CardAnswers,
 * with card.ini pointed at its path. CallCallComing numbers go to file-scope globals behind a
 * mutex, since the callback is a plain function and rings() reads them from the test.
 */
#include "VoiceCard.h"

#include "LibraryFixture.h"

namespace {
std::mutex ringLock;
std::vector<std::string> ringNumbers;

void onRing(const char* number)
{
    std::lock_guard guard(ringLock);
    ringNumbers.emplace_back(number);
}
} // namespace

void VoiceCard::SetUp()
{
    card = std::make_unique<ScriptedCard>([this](const std::string& command) { return answers.answer(command); });
    dir.write("card.ini", "[Card]\nPort=" + QByteArray::fromStdString(card->path()) + "\n");
    ASSERT_EQ(MEC_Startup(0, 400, 0), mec::Ok);
    card->releaseSlave();
    {
        std::lock_guard guard(ringLock);
        // Cleared on each SetUp because the globals outlive every fixture.
        ringNumbers.clear();
    }
    MEC_SetCallBackCallCallComing(onRing, 0);
    MEC_RegisterAppHandle(&window, 0);
}

void VoiceCard::TearDown()
{
    EXPECT_EQ(MEC_Shutdown(), mec::Ok);
    MEC_RegisterAppHandle(nullptr, 1);
}

std::vector<std::string> VoiceCard::sentSince(std::size_t from) const
{
    const std::vector<std::string> all = card->commands();
    std::vector<std::string> out;
    for (std::size_t i = from; i < all.size(); ++i)
        if (all[i] != "AT+CLCC")
            out.push_back(all[i]);
    return out;
}

std::vector<std::string> VoiceCard::rings()
{
    std::lock_guard guard(ringLock);
    return ringNumbers;
}

std::vector<PostedMessages::Message> VoiceCard::awaitPosted(std::size_t count)
{
    std::vector<PostedMessages::Message> got;
    // waitFor's result is ignored. On a timeout, the caller gets what did arrive, and its own size
    // check fails.
    waitFor([&] {
        const auto more = window.take();
        got.insert(got.end(), more.begin(), more.end());
        return got.size() >= count;
    });
    return got;
}
