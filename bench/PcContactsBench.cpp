// Loading the PC phonebook (storage 2) into the contact store and looking
// contacts up by number, as the message and call windows do for every
// number they show.
//
//     build/bench/pc_contacts_bench [--contacts N] [--lookups N] [--runs N] [--seed N] [--check-every N]
//
// In a temporary folder with a card.ini naming a port that does not exist,
// MEC_Startup finds no card but opens the PC store, datacard.db, which is
// then filled through MEC_NewContact: N contacts (10,000), Latin and
// Chinese names, 1 to 3 numbers each in national and international form,
// some numbers shared between contacts, some short service numbers. The
// PC's capacity from the field limits must take them, as TBL_pb refuses a
// contact beyond it. Each run then times, one after the other:
//   - a fresh TBL_pb: the PC list, the three counts and the PC's groups;
//   - ReloadContacts(2) of that store: the PC list alone;
//   - the lookups: FindContactByNumber for a mix of the international form
//     of stored national numbers, stored numbers as they are, and misses.
// Every lookup's answer (or every n-th, --check-every) is compared with a
// plain walk over the loaded list, First/NextContact and the last nine
// characters of each number; any difference fails the run, as does a
// stored number that is not found or a load that lists other contacts than
// were saved. Prints the medians and fastest times, the hits and the walk's
// time against the lookups'.

#include "business/TBLSet.h"
#include "business/TBL_pb.h"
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
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int contacts = 10000;
    int lookups = 10000;
    int runs = 10;
    unsigned seed = 11;
    int checkEvery = 1;
};

int usage()
{
    std::fprintf(stderr, "usage: pc_contacts_bench [--contacts N] [--lookups N] [--runs N] [--seed N] "
                         "[--check-every N]\n");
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

// --- the contacts saved -----------------------------------------------------

const char* const kGiven[] = {"Anna",  "Ben",    "Clara", "David", "Elena",  "Felix", "Grace", "Hugo",
                              "Irene", "Jonas",  "Karin", "Lukas", "Maria",  "Niko",  "Olga",  "Peter",
                              "Rosa",  "Stefan", "Tina",  "Uwe",   "Vera",   "Wei",   "Xavier", "Yvonne"};
const char* const kFamily[] = {"Schmidt", "Meyer", "Wagner", "Becker", "Hoffmann", "Keller", "Brown",
                               "Garcia",  "Rossi", "Dubois", "Novak",  "Li",       "Zhang",  "Chen"};
// Each character three bytes in UTF-8.
const char kSurnames[] = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗";
const char kGivenHanzi[] = "伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚桂";
constexpr std::size_t kSurnameCount = (sizeof kSurnames - 1) / 3;
constexpr std::size_t kGivenHanziCount = (sizeof kGivenHanzi - 1) / 3;

// Service numbers many people keep, shorter than the nine characters a
// lookup compares.
const char* const kShort[] = {"10086", "10010", "95588", "95533", "12315", "114", "112", "110", "120", "4008"};

// National numbers have 11 digits: mobiles 13x-18x, Beijing fixed lines 010.
// The international form puts +86 before them without the trunk 0.
std::string international(const std::string& national)
{
    return "+86" + (national[0] == '0' ? national.substr(1) : national);
}

struct Plan {
    std::vector<MEC_CONTACT_RECORD> records;
    std::vector<std::string> nationals;       // stored national numbers longer than nine
    std::vector<std::string> storedNumbers;   // every number stored, as stored
    int shared = 0;                           // numbers stored again for another contact
    int shortNumbers = 0;
    int numbersStored = 0;
};

class Maker {
public:
    explicit Maker(unsigned seed) : rng_(seed) {}

    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>()(rng_) < p; }

    std::string latinName()
    {
        return std::string(kGiven[pick(int(std::size(kGiven)))]) + " " + kFamily[pick(int(std::size(kFamily)))];
    }

    std::string chineseName()
    {
        std::string name(kSurnames + std::size_t(pick(int(kSurnameCount))) * 3, 3);
        for (int i = 1 + pick(2); i > 0; --i)
            name.append(kGivenHanzi + std::size_t(pick(int(kGivenHanziCount))) * 3, 3);
        return name;
    }

    std::string freshNational()
    {
        char number[48];
        if (chance(0.15))
            std::snprintf(number, sizeof number, "010%08d", pick(100000000));
        else
            std::snprintf(number, sizeof number, "1%d%d%08d", 3 + pick(6), pick(10), pick(100000000));
        return number;
    }

    std::mt19937& rng() { return rng_; }

private:
    std::mt19937 rng_;
};

void setNumber(MEC_CONTACT_RECORD& r, int slot, const std::string& number)
{
    auto& field = r.numbers[slot].number;
    std::memcpy(field, number.data(), std::min(number.size(), sizeof field - 1));
}

Plan makePlan(int total, unsigned seed)
{
    Maker maker(seed);
    Plan plan;
    plan.records.reserve(std::size_t(total));
    for (int i = 0; i < total; ++i) {
        MEC_CONTACT_RECORD r{};
        r.storage = pbstorage::Pc;
        const std::string name = maker.chance(0.55) ? maker.latinName() : maker.chineseName();
        std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name - 1));
        const int numbers = 1 + maker.pick(3);
        for (int slot = 0; slot < numbers; ++slot) {
            std::string number;
            if (maker.chance(0.03)) {
                number = kShort[maker.pick(int(std::size(kShort)))];
                ++plan.shortNumbers;
            } else if (!plan.nationals.empty() && maker.chance(0.05)) {
                // Family and colleagues share a line; stored in either form.
                number = plan.nationals[std::size_t(maker.pick(int(plan.nationals.size())))];
                if (maker.chance(0.5))
                    number = international(number);
                ++plan.shared;
            } else {
                const std::string national = maker.freshNational();
                number = maker.chance(0.3) ? international(national) : national;
                if (number == national)
                    plan.nationals.push_back(national);
            }
            setNumber(r, slot, number);
            plan.storedNumbers.push_back(number);
            ++plan.numbersStored;
        }
        plan.records.push_back(r);
    }
    return plan;
}

// --- the lookups ------------------------------------------------------------

enum class Kind { InternationalOfNational, Exact, Miss };
constexpr int kKinds = 3;
const char* const kKindNames[kKinds] = {"international_of_national", "exact", "miss"};

struct Lookup {
    std::string number;
    Kind kind;
};

std::vector<Lookup> makeLookups(const Plan& plan, int count, unsigned seed)
{
    Maker maker(seed * 7919 + 1);
    std::vector<Lookup> lookups;
    lookups.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const int roll = maker.pick(10);
        if (roll < 4 && !plan.nationals.empty()) {
            lookups.push_back({international(plan.nationals[std::size_t(maker.pick(int(plan.nationals.size())))]),
                               Kind::InternationalOfNational});
        } else if (roll < 7) {
            lookups.push_back(
                {plan.storedNumbers[std::size_t(maker.pick(int(plan.storedNumbers.size())))], Kind::Exact});
        } else if (roll < 9) {
            lookups.push_back({maker.freshNational(), Kind::Miss});
        } else {
            // A stored number with its ninth character from the end changed:
            // the last eight agree, which must not be enough.
            std::string number = plan.storedNumbers[std::size_t(maker.pick(int(plan.storedNumbers.size())))];
            if (number.size() >= 9) {
                char& c = number[number.size() - 9];
                c = c == '+' ? '0' : char('0' + (c - '0' + 1 + maker.pick(9)) % 10);
            } else {
                number.insert(0, "7");
            }
            lookups.push_back({number, Kind::Miss});
        }
    }
    return lookups;
}

// The last nine characters, or all of a shorter number: written out here
// again so that the walk does not share the store's own key.
bool sameEnding(std::string_view a, std::string_view b)
{
    const auto tail = [](std::string_view s) { return s.size() > 9 ? s.substr(s.size() - 9) : s; };
    return tail(a) == tail(b);
}

// The plain walk: the first contact of the loaded list with a number of the
// same ending; null when none has one.
const MEC_CONTACT_RECORD* walkFind(TBL_pb& store, std::string_view number)
{
    for (const MEC_CONTACT_RECORD* r = store.FirstContact(pbstorage::Pc); r; r = store.NextContact(pbstorage::Pc)) {
        for (const auto& slot : r->numbers) {
            const std::string_view stored(slot.number, strnlen(slot.number, sizeof slot.number));
            if (!stored.empty() && sameEnding(stored, number))
                return r;
        }
    }
    return nullptr;
}

int fail(const char* why)
{
    std::fprintf(stderr, "pc_contacts_bench: %s\n", why);
    MEC_Shutdown();
    return 1;
}

// The loaded list must be the contacts saved, in the order saved.
bool matchesPlan(TBL_pb& store, const Plan& plan)
{
    if (store.ContactCount(pbstorage::Pc) != int(plan.records.size()))
        return false;
    std::size_t i = 0;
    for (const MEC_CONTACT_RECORD* r = store.FirstContact(pbstorage::Pc); r;
         r = store.NextContact(pbstorage::Pc), ++i) {
        if (i >= plan.records.size() || std::strcmp(r->name, plan.records[i].name) != 0 ||
            std::strcmp(r->numbers[0].number, plan.records[i].numbers[0].number) != 0)
            return false;
    }
    return i == plan.records.size();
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
        if (arg == "--contacts")
            options.contacts = std::clamp(value, 1, 65535);
        else if (arg == "--lookups")
            options.lookups = std::max(1, value);
        else if (arg == "--runs")
            options.runs = std::max(1, value);
        else if (arg == "--seed")
            options.seed = unsigned(value);
        else if (arg == "--check-every")
            options.checkEvery = std::max(1, value);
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

    // The SIM's and the card's sizes cannot be read without a card; the
    // PC's come from the library alone.
    TBLSet settings(&MEC_GetFieldSizes);
    const std::int32_t capacity =
        settings.FieldLimitsFor(pbstorage::Pc, pblimit::KindSingleByte).entry[pblimit::Capacity];
    if (capacity < options.contacts)
        return fail("the PC's capacity from the field limits is below the contacts to save");

    const Plan plan = makePlan(options.contacts, options.seed);
    const auto fillStart = Clock::now();
    for (const MEC_CONTACT_RECORD& planned : plan.records) {
        MEC_CONTACT_RECORD r = planned;
        if (MEC_NewContact(&r) != mec::Ok)
            return fail("MEC_NewContact to the PC failed");
    }
    const double fillMs = ms(Clock::now() - fillStart);
    if (!QFileInfo(dir.filePath("datacard.db")).isFile())
        return fail("the contacts were saved, but not to datacard.db in the working folder");

    const std::vector<Lookup> lookups = makeLookups(plan, options.lookups, options.seed);
    std::array<int, kKinds> asked{};
    for (const Lookup& l : lookups)
        ++asked[std::size_t(l.kind)];

    std::vector<double> construct, reload, lookup;
    std::array<int, kKinds> hits{};
    int checked = 0;
    double walkMs = 0;
    for (int run = 0; run < options.runs; ++run) {
        auto start = Clock::now();
        TBL_pb store(settings, mecPbLibrary());
        construct.push_back(ms(Clock::now() - start));
        if (!matchesPlan(store, plan))
            return fail("a fresh store did not list the contacts saved");

        start = Clock::now();
        const std::uint16_t reloaded = store.ReloadContacts(pbstorage::Pc);
        reload.push_back(ms(Clock::now() - start));
        if (reloaded != pbresult::Ok)
            return fail("ReloadContacts(2) failed");
        if (!matchesPlan(store, plan))
            return fail("ReloadContacts(2) did not list the contacts saved");

        std::vector<std::uint32_t> found(lookups.size(), 0);  // index of the contact found, 0 for none
        MEC_CONTACT_RECORD record{};
        start = Clock::now();
        for (std::size_t i = 0; i < lookups.size(); ++i) {
            record.storage = pbstorage::Pc;
            if (store.FindContactByNumber(lookups[i].number, &record) == pbresult::Ok)
                found[i] = record.index;
        }
        lookup.push_back(ms(Clock::now() - start));

        hits.fill(0);
        for (std::size_t i = 0; i < lookups.size(); ++i) {
            if (found[i] == 0)
                continue;
            ++hits[std::size_t(lookups[i].kind)];
        }
        if (hits[std::size_t(Kind::Exact)] != asked[std::size_t(Kind::Exact)] ||
            hits[std::size_t(Kind::InternationalOfNational)] != asked[std::size_t(Kind::InternationalOfNational)])
            return fail("a stored number, as stored or in international form, was not found");

        // The walk is slow by nature; once is enough to check the index.
        if (run == 0) {
            const auto walkStart = Clock::now();
            for (std::size_t i = 0; i < lookups.size(); i += std::size_t(options.checkEvery)) {
                const MEC_CONTACT_RECORD* walked = walkFind(store, lookups[i].number);
                const std::uint32_t expected = walked ? walked->index : 0;
                if (expected != found[i]) {
                    std::fprintf(stderr, "pc_contacts_bench: %s found index %u, the walk %u\n",
                                 lookups[i].number.c_str(), found[i], expected);
                    return fail("the lookup by number and the walk disagree");
                }
                ++checked;
            }
            walkMs = ms(Clock::now() - walkStart);
        }
    }
    MEC_Shutdown();

    const int totalHits = hits[0] + hits[1] + hits[2];
    const double lookupMedian = median(lookup);
    std::printf("contacts_saved: %zu\nnumbers_stored: %d\nshared_numbers: %d\nshort_numbers: %d\n"
                "pc_capacity: %d\n",
                plan.records.size(), plan.numbersStored, plan.shared, plan.shortNumbers, capacity);
    std::printf("fill_ms: %.1f\nruns: %d\nlookups: %zu\n", fillMs, options.runs, lookups.size());
    for (int k = 0; k < kKinds; ++k)
        std::printf("lookups_%s: %d\nhits_%s: %d\n", kKindNames[k], asked[std::size_t(k)], kKindNames[k],
                    hits[std::size_t(k)]);
    std::printf("hits: %d\n", totalHits);
    std::printf("construct_median_ms: %.3f\nconstruct_min_ms: %.3f\n", median(construct), fastest(construct));
    std::printf("reload_pc_median_ms: %.3f\nreload_pc_min_ms: %.3f\n", median(reload), fastest(reload));
    std::printf("lookups_median_ms: %.3f\nlookups_min_ms: %.3f\n", lookupMedian, fastest(lookup));
    std::printf("checked_against_walk: %d\n", checked);
    if (checked > 0 && lookupMedian > 0)
        std::printf("walk_per_lookup_vs_index: %.0f\n",
                    (walkMs / checked) / (lookupMedian / double(lookups.size())));
    std::printf("lookups_under_one_second: %s\n", lookupMedian < 1000 ? "yes" : "no");
    return lookupMedian < 1000 ? 0 : 1;
}
