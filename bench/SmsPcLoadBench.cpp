// Loading the PC's messages (storage 2) as the message windows do: a fresh
// message store's LoadStorage(2), that is the library's MEC_LoadMessages,
// the First/Next walk, the join of long messages and the folder counts.
//
//     build/bench/sms_pc_load_bench [--messages N] [--runs N] [--seed N]
//
// In a temporary folder with a card.ini naming a port that does not exist,
// MEC_Startup finds no card but opens the PC store, datacard.db, which is
// then filled through MEC_SaveMessage: N messages (10,000), a quarter of
// them parts of long messages of 2 to 5 parts (some parts never saved),
// Latin, Chinese and mixed UTF-8 texts, from and to numbers of a pool with
// a few frequent ones, inbox read and unread, sent and drafts, saved in a
// shuffled order. Each run then times, one after the other:
//   - the whole load: a fresh TBL_sms and its LoadStorage(2);
//   - the library alone: MEC_LoadMessages(2) and the walk;
//   - the join alone: MergeLongMessages(2) of a fresh store fed the walked
//     records.
// Prints the medians and fastest times, the shares of the whole, the
// entries listed and the folder counts; a load that lists other entries
// or counts than were saved fails the run.

#include "business/TBL_sms.h"
#include "device/MecApi.h"
#include "device/MecCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int messages = 10000;
    int runs = 10;
    unsigned seed = 7;
};

int usage()
{
    std::fprintf(stderr, "usage: sms_pc_load_bench [--messages N] [--runs N] [--seed N]\n");
    return 2;
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double fastest(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// --- the messages saved ---------------------------------------------------

const char* const kWords[] = {"meeting", "train",  "platform", "tomorrow", "office",  "report", "budget",
                              "call",    "back",   "later",    "thanks",   "see",     "you",    "dinner",
                              "project", "update", "balance",  "data",     "plan",    "minutes", "left",
                              "please",  "confirm", "the",     "time",     "and",     "place",  "review"};
// Each character three bytes in UTF-8.
const char kHanzi[] = "您本月已使用国内流量剩余请于明天上午到会议室开会谢谢收到客户服务通知短信余额不足";
constexpr std::size_t kHanziCount = (sizeof kHanzi - 1) / 3;

// A part of a long message carries 153 septets or 67 UCS-2 characters, a
// single message 160 or 70.
constexpr int kPartSeptets = 153, kSingleSeptets = 160;
constexpr int kPartUcs2 = 67, kSingleUcs2 = 70;

enum class Script { Latin, Chinese, Mixed };

class Texts {
public:
    explicit Texts(std::mt19937& rng) : rng_(rng) {}

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>()(rng_) < p; }

    // A text of length characters: Latin ones count as septets, the others
    // as UCS-2 characters.
    std::string text(Script script, int length)
    {
        std::string out;
        int characters = 0;
        while (characters < length) {
            const bool latin = script == Script::Latin || (script == Script::Mixed && pick(3) != 0);
            if (latin) {
                std::string word = characters > 0 ? " " : "";
                word += kWords[pick(int(std::size(kWords)))];
                word.resize(std::min<std::size_t>(word.size(), std::size_t(length - characters)));
                out += word;
                characters += int(word.size());
            } else {
                const std::size_t at = std::size_t(pick(int(kHanziCount))) * 3;
                out.append(kHanzi + at, 3);
                ++characters;
            }
        }
        return out;
    }

    Script script()
    {
        const int roll = pick(10);
        return roll < 6 ? Script::Latin : roll < 9 ? Script::Chinese : Script::Mixed;
    }

private:
    std::mt19937& rng_;
};

struct Plan {
    std::vector<MEC_SMS_RECORD> records;  // in the order they are saved
    int singles = 0;
    int longMessages = 0;  // with at least one part saved
    int parts = 0;
    int partsLeftOut = 0;
    std::array<int, 3> folders{};  // inbox, sent, drafts: records saved
    int unread = 0;
};

std::uint8_t folderStatus(Texts& texts)
{
    const int roll = texts.pick(20);
    return roll < 13 ? mecsms::StatusRead : roll < 18 ? mecsms::StatusSent : mecsms::StatusUnsent;
}

MEC_SMS_RECORD makeRecord(const std::string& number, std::uint8_t status, Script script, const std::string& text,
                          int serial)
{
    MEC_SMS_RECORD r{};
    r.recordSize = sizeof(MEC_SMS_RECORD);
    r.storage = mecsms::Pc;
    r.status = status;
    r.coding = script == Script::Latin ? mecsms::CodingGsm7 : mecsms::CodingUcs2;
    char* address = status <= mecsms::StatusUnread ? r.originator : r.destination;
    std::memcpy(address, number.data(), std::min<std::size_t>(number.size(), sizeof r.originator - 1));
    const std::size_t length = std::min(text.size(), sizeof r.text);
    std::memcpy(r.text, text.data(), length);
    r.textLength = static_cast<std::uint8_t>(std::min<std::size_t>(length, 255));
    // One message every 37 minutes from 1 March 2024 on.
    const int minutes = serial * 37;
    const std::uint16_t time[6] = {2024, std::uint16_t(3 + minutes / (60 * 24 * 28) % 9),
                                   std::uint16_t(1 + minutes / (60 * 24) % 28), std::uint16_t(minutes / 60 % 24),
                                   std::uint16_t(minutes % 60), std::uint16_t(serial % 60)};
    std::copy(std::begin(time), std::end(time), r.storedTime);
    if (status <= mecsms::StatusUnread)
        std::copy(std::begin(time), std::end(time), r.receivedTime);
    return r;
}

Plan makePlan(int total, unsigned seed)
{
    std::mt19937 rng(seed);
    Texts texts(rng);
    // 800 numbers; the square favours the first ones, as a few contacts
    // write most messages.
    std::vector<std::string> numbers;
    for (int i = 0; i < 800; ++i) {
        char number[24];
        std::snprintf(number, sizeof number, i % 5 == 4 ? "1380013%04d" : "+86139%08d",
                      i % 5 == 4 ? i : int(std::uniform_int_distribution<int>(0, 99999999)(rng)));
        numbers.push_back(number);
    }
    auto anyNumber = [&] {
        const double u = std::uniform_real_distribution<double>()(rng);
        return numbers[std::size_t(u * u * double(numbers.size()))];
    };
    // An inbox message's parts may be read or unread each.
    auto recordStatus = [&](std::uint8_t status) -> std::uint8_t {
        if (status == mecsms::StatusRead && texts.chance(0.3))
            return mecsms::StatusUnread;
        return status;
    };

    Plan plan;
    int serial = 0;
    const int partBudget = total / 4;
    // References are shared by every part of a message and reused between
    // numbers, as a card's 8-bit counter does; one number's long messages
    // have references of their own, so each message is one entry.
    std::set<std::pair<std::string, int>> referencesUsed;
    while (plan.parts < partBudget) {
        const std::string number = anyNumber();
        int reference = 0;
        do
            reference = texts.pick(256);
        while (!referencesUsed.emplace(number, reference).second);
        const std::uint8_t status = folderStatus(texts);
        const Script script = texts.script();
        const int totalParts = 2 + texts.pick(4);
        std::vector<int> kept;
        for (int part = 1; part <= totalParts; ++part) {
            if (!texts.chance(0.12))
                kept.push_back(part);
        }
        if (kept.empty())
            kept.push_back(1 + texts.pick(totalParts));
        const int room = partBudget - plan.parts;
        plan.partsLeftOut += totalParts - int(std::min<std::size_t>(kept.size(), std::size_t(room)));
        kept.resize(std::min<std::size_t>(kept.size(), std::size_t(room)));
        for (int part : kept) {
            const int length = script == Script::Latin ? kPartSeptets : kPartUcs2;
            const std::string text =
                texts.text(script, part == totalParts ? 10 + texts.pick(length - 10) : length);
            MEC_SMS_RECORD r = makeRecord(number, recordStatus(status), script, text, serial++);
            r.longMessage = 1;
            r.reference = std::uint16_t(reference);
            r.totalParts = std::uint8_t(totalParts);
            r.partNumber = std::uint8_t(part);
            plan.records.push_back(r);
        }
        plan.parts += int(kept.size());
        ++plan.longMessages;
    }
    while (int(plan.records.size()) < total) {
        const Script script = texts.script();
        const int length = script == Script::Latin ? kSingleSeptets : kSingleUcs2;
        const std::string text = texts.text(script, 1 + texts.pick(length));
        plan.records.push_back(makeRecord(anyNumber(), recordStatus(folderStatus(texts)), script, text, serial++));
        ++plan.singles;
    }
    std::shuffle(plan.records.begin(), plan.records.end(), rng);
    for (const MEC_SMS_RECORD& r : plan.records) {
        plan.unread += r.status == mecsms::StatusUnread;
        const int folder = r.status <= mecsms::StatusUnread ? 0 : r.status == mecsms::StatusSent ? 1 : 2;
        ++plan.folders[std::size_t(folder)];
    }
    return plan;
}

// --- the loads ------------------------------------------------------------

// MEC_LoadMessages(2) and the walk; the records when wanted, -1 on failure.
int loadPc(std::vector<MEC_SMS_RECORD>* records)
{
    const MecCode loaded = MEC_LoadMessages(mecsms::Pc);
    if (loaded == mec::NoRecord)
        return 0;
    if (loaded != mec::Ok)
        return -1;
    int count = 0;
    MEC_SMS_RECORD r{};
    r.storage = mecsms::Pc;
    for (MecCode code = MEC_GetFirstMessage(0, &r); code == mec::Ok; code = MEC_GetNextMessage(&r)) {
        ++count;
        if (records)
            records->push_back(r);
        r = MEC_SMS_RECORD{};
        r.storage = mecsms::Pc;
    }
    return count;
}

// The entries listed and the folder counts must be what was saved.
bool matchesPlan(const TBL_sms& store, const Plan& plan, const char* what)
{
    const std::size_t entries = store.List(mecsms::Pc).size();
    const std::size_t expected = std::size_t(plan.singles + plan.longMessages);
    bool ok = entries == expected;
    for (std::uint8_t folder = smsfolder::Inbox; folder <= smsfolder::Draft; ++folder)
        ok = ok && store.FolderCount(folder, mecsms::Pc) == plan.folders[folder - 1];
    if (!ok)
        std::fprintf(stderr,
                     "sms_pc_load_bench: %s listed %zu entries (expected %zu), counted %d/%d/%d "
                     "(expected %d/%d/%d)\n",
                     what, entries, expected, store.FolderCount(smsfolder::Inbox, mecsms::Pc),
                     store.FolderCount(smsfolder::Sent, mecsms::Pc), store.FolderCount(smsfolder::Draft, mecsms::Pc),
                     plan.folders[0], plan.folders[1], plan.folders[2]);
    return ok;
}

int fail(const char* why)
{
    std::fprintf(stderr, "sms_pc_load_bench: %s\n", why);
    MEC_Shutdown();
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return usage();
        const int value = std::atoi(argv[++i]);
        if (arg == "--messages")
            options.messages = std::clamp(value, 1, 65535);
        else if (arg == "--runs")
            options.runs = std::max(1, value);
        else if (arg == "--seed")
            options.seed = unsigned(value);
        else
            return usage();
    }

    QTemporaryDir dir;
    QFile ini(dir.filePath("card.ini"));
    if (!dir.isValid() || !ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write("[Card]\nPort=/nonexistent/tty\n");
    ini.close();
    QDir::setCurrent(dir.path());

    // No card is there; the PC store opens all the same.
    const MecCode started = MEC_Startup(0, 400, 0);
    if (started != mec::Ok && started != mec::NoCard)
        return fail("MEC_Startup failed");

    const Plan plan = makePlan(options.messages, options.seed);
    const auto fillStart = Clock::now();
    for (const MEC_SMS_RECORD& planned : plan.records) {
        MEC_SMS_RECORD r = planned;
        if (MEC_SaveMessage(&r) != mec::Ok)
            return fail("MEC_SaveMessage to the PC failed");
    }
    const double fillMs = ms(Clock::now() - fillStart);
    if (!QFileInfo(dir.filePath("datacard.db")).isFile())
        return fail("the messages were saved, but not to datacard.db in the working folder");

    std::vector<double> whole, library, join;
    std::size_t entries = 0;
    std::array<int, 4> counts{};
    for (int run = 0; run < options.runs; ++run) {
        {
            TBL_sms store;
            const auto start = Clock::now();
            const std::uint16_t code = store.LoadStorage(mecsms::Pc);
            whole.push_back(ms(Clock::now() - start));
            if (code != smsresult::Ok)
                return fail("LoadStorage(2) failed");
            if (!matchesPlan(store, plan, "LoadStorage(2)"))
                return fail("the whole load did not list what was saved");
            entries = store.List(mecsms::Pc).size();
            for (std::uint8_t folder = 0; folder <= smsfolder::Draft; ++folder)
                counts[folder] = store.FolderCount(folder, mecsms::Pc);
        }

        std::vector<MEC_SMS_RECORD> walked;
        walked.reserve(plan.records.size());
        const auto start = Clock::now();
        const int found = loadPc(&walked);
        library.push_back(ms(Clock::now() - start));
        if (found != int(plan.records.size()))
            return fail("the library's walk did not hand out every message saved");

        TBL_sms fed;
        for (const MEC_SMS_RECORD& r : walked)
            fed.StoreFromDevice(r);
        const auto joinStart = Clock::now();
        fed.MergeLongMessages(mecsms::Pc);
        join.push_back(ms(Clock::now() - joinStart));
        fed.Recount(mecsms::Pc);
        if (!matchesPlan(fed, plan, "the join"))
            return fail("the join alone did not list what was saved");
    }
    MEC_Shutdown();

    const double wholeMedian = median(whole), libraryMedian = median(library), joinMedian = median(join);
    std::printf("messages_saved: %zu\nsingles: %d\nlong_messages: %d\nlong_message_parts: %d\n"
                "parts_left_out: %d\nunread: %d\n",
                plan.records.size(), plan.singles, plan.longMessages, plan.parts, plan.partsLeftOut, plan.unread);
    std::printf("fill_ms: %.1f\nruns: %d\n", fillMs, options.runs);
    std::printf("list_entries: %zu\nfolder_inbox: %d\nfolder_sent: %d\nfolder_drafts: %d\nfolder_all: %d\n", entries,
                counts[1], counts[2], counts[3], counts[0]);
    std::printf("load_storage_median_ms: %.3f\nload_storage_min_ms: %.3f\n", wholeMedian, fastest(whole));
    std::printf("library_load_walk_median_ms: %.3f\nlibrary_load_walk_min_ms: %.3f\n", libraryMedian,
                fastest(library));
    std::printf("join_median_ms: %.3f\njoin_min_ms: %.3f\n", joinMedian, fastest(join));
    std::printf("library_share: %.1f%%\njoin_share: %.1f%%\nrest_share: %.1f%%\n", 100 * libraryMedian / wholeMedian,
                100 * joinMedian / wholeMedian, 100 * (wholeMedian - libraryMedian - joinMedian) / wholeMedian);
    std::printf("under_one_second: %s\n", wholeMedian < 1000 ? "yes" : "no");
    return wholeMedian < 1000 ? 0 : 1;
}
