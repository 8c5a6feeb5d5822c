// The editor's send run and draft save over a scripted store: the sums,
// the copies kept, the texts of the progress box, the pauses, the removal
// of the edited draft and the cancel button.

#include "MessageBoxRecording.h"
#include "device/MecApi.h"
#include "settings/Ui_progressbox.h"
#include "sms/SmsSendRun.h"
#include "widgets/TImButton.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace {

// Answers from a script per number; notes every call in order.
struct ScriptedStore {
    // The answer handed to the send's callback as (code, sent): the store's code and how many
    // parts it reports as sent.
    struct Outcome {
        std::uint16_t code;
        int sent;
    };
    // A number with no entry gets Outcome{0, parts}, so with parts 2 it answers code 0 with two
    // parts sent.
    std::map<std::string, Outcome> sends;          // default: every part sent
    std::map<std::string, std::uint16_t> saves;    // default: saved
    // The code every remove call returns, whatever record it is given.
    std::uint16_t removal = 0;
    // One string per store call, in call order: "send <number> <text>", "save <number> status …
    // folder … storage … <text>" or "remove <index>".
    std::vector<std::string> calls;

    // Answers each send at once, or (hold) when the test says.
    bool hold = false;
    // Answers kept back while hold is set; calling one delivers that send's answer after the send
    // function has already returned.
    std::vector<std::function<void()>> held;
    // Counts calls of the Stop functor that each send hands back.
    int stops = 0;

    // All three functions capture this, so the ScriptedStore must outlive the returned store and
    // any run using it; parts is the sent count for numbers with no scripted outcome.
    SmsOutgoingStore store(int parts)
    {
        return {
            [this, parts](const std::string& text, const std::string& number,
                          SmsOutgoingStore::Sent sent) -> SmsOutgoingStore::Stop {
                calls.push_back("send " + number + " " + text);
                const auto it = sends.find(number);
                const Outcome o = it == sends.end() ? Outcome{0, parts} : it->second;
                // The held answer captures copies of sent and o, so it can still be delivered
                // after this call has returned.
                if (hold)
                    held.push_back([sent, o] { sent(o.code, o.sent); });
                else
                    sent(o.code, o.sent);
                // A run that cancels calls this to stop the send under way;
                // CancelWhileTheCardSends… expects exactly one such call.
                return [this] { ++stops; };
            },
            [this](const SMS_RECORD& r, const std::string& number) {
                calls.push_back("save " + number + " status " + std::to_string(r.status) + " folder "
                                + std::to_string(r.folder) + " storage " + std::to_string(r.storage) + " " + r.text);
                const auto it = saves.find(number);
                return it == saves.end() ? std::uint16_t{0} : it->second;
            },
            [this](const SMS_RECORD& r) {
                // unsentDraft() has index 7, which is why the tests expect "remove 7".
                calls.push_back("remove " + std::to_string(r.index));
                return removal;
            },
        };
    }
};

// The edited draft handed to send and saveAsDrafts: an unsent record in the Draft folder on PC
// storage.
SMS_RECORD unsentDraft()
{
    SMS_RECORD r{};
    r.index = 7;
    r.storage = mecsms::Pc;
    r.status = mecsms::StatusUnsent;
    r.folder = smsfolder::Draft;
    return r;
}

class SmsSendRunTest : public ::testing::Test {
protected:
    void SetUp() override { useShippedLanguage(); }
    // The step observer is set through the class rather than on one box, so it is cleared here to
    // keep one test's observer out of the next.
    void TearDown() override { ProgressRun::setStepObserver(nullptr); }

    // Sends under a real progress box; every pause notes its length and the
    // box's text at that moment, and is ticked at once.
    BulkSums send(const std::vector<std::string>& numbers, int parts,
                  const std::optional<SMS_RECORD>& draft = std::nullopt)
    {
        // Several recipients get a single button (the cancel one clicked below), a single
        // recipient gets none; busy records every on/off flag the run passes.
        ProgressRun progress(nullptr,
                             numbers.size() > 1 ? MsgButtonMode::MSG_BUTTON_SINGLE : MsgButtonMode::MSG_BUTTON_NO,
                             "start", [this](bool on) { busy.push_back(on); });
        SmsSendRun run(progress);
        std::optional<BulkSums> sums;
        run.start(script.store(parts), "hello", numbers, parts, draft, [&](const BulkSums& s) { sums = s; });
        // Each pass stands in for the pause timer firing: it notes the interval and the box's
        // text, then calls the timer slot directly. The loop ends once the run stops pausing.
        while (run.pausing()) {
            pauses.push_back(std::to_string(run.Timer_Pause.interval()) + " " + progress.box().text().toStdString());
            run.Timer_PauseTimer();
        }
        EXPECT_TRUE(sums) << "a store that answers at once leaves nothing to wait for but the pauses";
        // An empty BulkSums is returned if the run never finished, so the caller's checks fail on
        // numbers instead of on an empty optional.
        return sums.value_or(BulkSums{});
    }

    ScriptedStore script;
    std::vector<std::string> pauses;
    std::vector<bool> busy;
};

TEST_F(SmsSendRunTest, EachRecipientIsCountedCopiedAndShown)
{
    // Two parts each: the first goes out, the second is refused after one
    // part, the third number is refused by the store, the fourth sends but
    // its copy finds the PC full, the fifth's copy fails otherwise.
    script.sends["222"] = {331, 1};
    script.sends["333"] = {4207, 0};
    script.sends["444"] = {0, 2};
    script.saves["444"] = 4204;
    script.sends["555"] = {4204, 0};
    script.saves["555"] = 9;
    const BulkSums sums = send({"111", "222", "333", "444", "555"}, 2);
    const std::string pcFull444 =
        "Recipient:444,Could not save the message:Not enough room in the message storage on the PC";

    // Total is 5 numbers × 2 parts = 10; succeeded is 2 + 1 + 0 + 2 + 0 = 5, so the other 5
    // failed.
    EXPECT_EQ(sums.total, 10);
    EXPECT_EQ(sums.succeeded, 5);
    EXPECT_EQ(sums.failed, 5);
    EXPECT_TRUE(sums.changed);
    // A number whose parts all went out is copied with status 3 in folder 2. A number with any
    // part refused, such as 222 with one of two sent, is copied with status 4 in folder 3. 444's
    // copy fails but keeps the sent status.
    EXPECT_EQ(script.calls, (std::vector<std::string>{
                                "send 111 hello", "save 111 status 3 folder 2 storage 2 hello",
                                "send 222 hello", "save 222 status 4 folder 3 storage 2 hello",
                                "send 333 hello", "save 333 status 4 folder 3 storage 2 hello",
                                "send 444 hello", "save 444 status 3 folder 2 storage 2 hello",
                                "send 555 hello", "save 555 status 4 folder 3 storage 2 hello",
                            }));
    EXPECT_EQ(pauses, (std::vector<std::string>{
                          "5000 Recipient:111,Message sent",
                          "5000 Recipient:222,Sending failed",
                          "5000 333:Invalid phone number",
                          "5000 333:Invalid phone number",
                          "5000 " + pcFull444,
                          "5000 " + pcFull444,
                          "5000 Not enough room in the message storage on the PC",
                          "5000 Recipient:555,Could not save the message:PC storage error",
                          "5000 Recipient:555,Could not save the message:PC storage error",
                      }));
    // The busy flag is raised once at the start and dropped once at the end, not around each
    // recipient.
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
}

// The draft is removed once, right after the first send that succeeds and before that send's copy
// is saved. If no send succeeds it stays, and a failed removal is not tried again.
TEST_F(SmsSendRunTest, TheEditedDraftGoesOnceWithTheFirstTextThatWentOut)
{
    struct Case {
        const char* name;
        std::vector<std::string> failing;
        std::uint16_t removal;
        std::vector<std::string> calls;
        bool changed;
    } const cases[] = {
        {"both sent", {}, 0,
         {"send 1 hello", "remove 7", "save 1 status 3", "send 2 hello", "save 2 status 3"}, true},
        {"the first refused", {"1"}, 0,
         {"send 1 hello", "save 1 status 4", "send 2 hello", "remove 7", "save 2 status 3"}, true},
        {"both refused: the draft stays", {"1", "2"}, 0,
         {"send 1 hello", "save 1 status 4", "send 2 hello", "save 2 status 4"}, true},
        {"a removal that fails is not tried again", {}, 13,
         {"send 1 hello", "remove 7", "save 1 status 3", "send 2 hello", "save 2 status 3"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = ScriptedStore{};
        script.removal = c.removal;
        for (const std::string& number : c.failing)
            script.sends[number] = {331, 0};
        const BulkSums sums = send({"1", "2"}, 1, unsentDraft());
        std::vector<std::string> calls;
        for (const std::string& call : script.calls)
            calls.push_back(call.substr(0, call.rfind(" folder")));
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(sums.changed, c.changed);
    }
}

TEST_F(SmsSendRunTest, NothingKeptIsNoChange)
{
    // The send itself succeeds; only the copy fails, with the PC full, so nothing was kept.
    script.saves["1"] = 4204;
    EXPECT_FALSE(send({"1"}, 1).changed);
}

TEST_F(SmsSendRunTest, CancelStopsBeforeTheNextRecipient)
{
    // Cancel is pressed when the box reports step 2; afterwards only the two recipients already
    // started count.
    ProgressRun::setStepObserver([](TProgressBoxForm& box, int step) {
        if (step == 2)
            box.CancleImButton->click();
    });
    const BulkSums sums = send({"1", "2", "3", "4", "5"}, 3);
    // 6 = 2 recipients × 3 parts, all sent, so the other three recipients add nothing to the sums.
    EXPECT_EQ(sums.total, 6);
    EXPECT_EQ(sums.succeeded, 6);
    EXPECT_EQ(script.calls.size(), 4u) << "two sends, two copies";
    EXPECT_EQ(pauses.size(), 2u);
}

// The card has the second recipient's text when the user cancels: no part
// after the one under way goes out, no pause is waited out, and the text is
// kept as a draft for that recipient.
TEST_F(SmsSendRunTest, CancelWhileTheCardSendsStopsTheSendAndWaitsForNothing)
{
    // No busy callback is given here, so nothing records the busy flag.
    ProgressRun progress(nullptr, MsgButtonMode::MSG_BUTTON_SINGLE, "start", {});
    SmsSendRun run(progress);
    std::optional<BulkSums> sums;
    run.start(script.store(3), "hello", {"1", "2", "3"}, 3, std::nullopt, [&](const BulkSums& s) { sums = s; });
    // The first recipient was answered at once, so the run now waits out the pause before the
    // second one.
    ASSERT_TRUE(run.pausing());
    // Only answers from here on are held, so the second recipient's answer is the one kept back.
    script.hold = true;
    // Stopped after one part, as the part sender reports it.
    script.sends["2"] = {1, 1};
    // Ticking the pause starts the second send, whose answer stays in held.
    run.Timer_PauseTimer();
    ASSERT_FALSE(sums);
    progress.box().CancleImButton->click();
    EXPECT_EQ(script.stops, 1) << "the send under way is told to stop";
    EXPECT_FALSE(sums) << "the part the card has is waited for";
    ASSERT_EQ(script.held.size(), 1u);
    script.held.front()();
    ASSERT_TRUE(sums);
    EXPECT_FALSE(run.pausing());
    // 6 = 2 recipients × 3 parts. Succeeded is 3 for the first plus 1 for the second = 4; the
    // second's two remaining parts fail, and the third recipient is never sent.
    EXPECT_EQ(sums->total, 6);
    EXPECT_EQ(sums->succeeded, 4);
    EXPECT_EQ(sums->failed, 2);
    EXPECT_EQ(script.calls, (std::vector<std::string>{"send 1 hello", "save 1 status 3 folder 2 storage 2 hello",
                                                      "send 2 hello", "save 2 status 4 folder 3 storage 2 hello"}));
}

TEST_F(SmsSendRunTest, AStoreClaimingMorePartsThanTheTextHasIsNotBelieved)
{
    // Code 331 with 9 parts claimed for a two-part text: succeeded is capped at 2 and nothing
    // counts as failed.
    script.sends["1"] = {331, 9};
    const BulkSums sums = send({"1"}, 2);
    EXPECT_EQ(sums.succeeded, 2);
    EXPECT_EQ(sums.failed, 0);
}

TEST_F(SmsSendRunTest, SavingDraftsReplacesTheEditedOneFirstAndStopsAtAFailure)
{
    SmsOutgoingStore store = script.store(1);
    DraftSave saved = saveAsDrafts(store, "note", {}, unsentDraft());
    // With no numbers the draft is removed first, then one copy is saved with an empty number,
    // hence the double space after "save".
    EXPECT_EQ(script.calls, (std::vector<std::string>{"remove 7", "save  status 4 folder 3 storage 2 note"}));
    EXPECT_EQ(saved.code, 0);
    EXPECT_TRUE(saved.draftRemoved);

    script.calls.clear();
    // The first number saves and the second fails with 4207, so saving stops there. The failing
    // number and code are reported, changed is true because the first copy was kept, and
    // draftRemoved is false because no draft was given.
    script.saves["2"] = 4207;
    saved = saveAsDrafts(store, "note", {"1", "2", "3"}, std::nullopt);
    EXPECT_EQ(script.calls.size(), 2u) << "the third is not tried";
    EXPECT_EQ(saved.code, 4207);
    EXPECT_EQ(saved.number, "2");
    EXPECT_TRUE(saved.changed);
    EXPECT_FALSE(saved.draftRemoved);

    const struct {
        std::uint16_t code;
        const char* text;
    } failures[] = {
        {4204, "Could not save the message:Not enough room in the message storage on the PC"},
        {4207, "Could not save the message:2,Invalid phone number"},
        {6, "Could not save the message:PC storage error"},
    };
    // Only the invalid-number text names the number; code 6, like 9 above, falls to the general PC
    // storage error.
    for (const auto& f : failures) {
        DraftSave failed;
        failed.code = f.code;
        failed.number = "2";
        EXPECT_EQ(draftSaveFailure(failed).toStdString(), f.text);
    }
}

} // namespace
