/*
 * Checks the pure input rules behind the profile dialogs. `isIpv4Text` and `isApnText` are tested
 * as text predicates. `checkProfileInput` is tested for which failure wins when several fields are
 * wrong, comparing the name against the other profile names. `makeDialProfile` is tested for the
 * record each dialog kind writes. The table tests start from `validInput`, apply one small change
 * and compare a single result, so each row shows one rule or one ordering between two rules.
 */
#include "dataconn/ProfileInput.h"

#include <gtest/gtest.h>

namespace {

// The cases accept only four decimal parts from 0 to 255 and nothing around them. A leading minus,
// a leading blank, a trailing carriage return and a part of four digits such as 0001 are all
// refused, even though 0001 would read as 1.
TEST(ProfileInput, Ipv4Text)
{
    struct Case {
        const char* text;
        bool ok;
    } const cases[] = {
        {"0.0.0.0", true},       {"10.11.12.13", true},   {"255.255.255.255", true},
        {"256.1.1.1", false},    {"1.2.3", false},        {"1.2.3.4.5", false},
        {"1..3.4", false},       {"a.b.c.d", false},      {"", false},
        {" 1.2.3.4", false},     {"1.2.3.4\r", false},    {"0001.2.3.4", false},
        {"-1.2.3.4", false},
    };
    // The text is streamed after each expectation so that a failing row names itself in the
    // output.
    for (const Case& c : cases)
        EXPECT_EQ(isIpv4Text(QString::fromLatin1(c.text)), c.ok) << c.text;
}

// Per the table, an APN is letters, digits, dots and hyphens, optionally wrapped in one pair of
// quotes. Trailing blanks are dropped before the check. Blanks inside, underscores, embedded line
// ends, quotes inside and text that is empty once trimmed all fail.
TEST(ProfileInput, ApnCharacters)
{
    struct Case {
        const char* apn;
        bool ok;
    } const cases[] = {
        {"cmnet", true},
        {"web.vodafone-de.de", true},
        {"Internet2", true},
        {"\"cmwap\"", true},        // given in quotes
        {"cmnet   ", true},         // trailing blanks are ignored
        {"my apn", false},          // a blank inside
        {"my_apn", false},
        {"   ", false},             // nothing once the blanks go
        {"", false},
        {"  cmnet", false},         // only trailing blanks are ignored
        {"cmnet\r\nATH", false},
        {"cm\"net", false},        // a quote inside would end the quoted APN
        {"\"cm\"net\"", false},
        {"\"\"", false},           // quotes around nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(isApnText(QString::fromLatin1(c.apn)), c.ok) << c.apn;
    // This case sits outside the table because the table builds its strings with `fromLatin1` from
    // plain char arrays, while this one is a Unicode literal.
    EXPECT_FALSE(isApnText(QStringLiteral("caf\u00e9"))) << "letters are A-Z and a-z only";
}

ProfileInput validInput()
{
    ProfileInput in;
    in.name = QStringLiteral("Office");
    return in;
}

// Two rows pin the relative order directly: an empty manual APN is reported before an empty name,
// and a repeated name before a malformed APN. Name comparison trims blanks on both sides but keeps
// case, so "home" passes against "Home". Manual DNS passes when either address is other than
// 0.0.0.0.
TEST(ProfileInput, ChecksRunInTheDialogsOrder)
{
    struct Case {
        const char* what;
        // Captureless lambdas convert to this plain function pointer, which lets the table stay a
        // const array of aggregates.
        void (*change)(ProfileInput&);
        ProfileInputCheck expected;
    } const cases[] = {
        {"automatic everything", [](ProfileInput&) {}, ProfileInputCheck::Ok},
        {"manual APN empty", [](ProfileInput& in) { in.manualApn = true; }, ProfileInputCheck::NoApn},
        {"empty APN comes before an empty name",
         [](ProfileInput& in) { in.manualApn = true; in.name.clear(); }, ProfileInputCheck::NoApn},
        {"manual DNS, both 0.0.0.0", [](ProfileInput& in) { in.manualDns = true; },
         ProfileInputCheck::NoDns},
        {"manual DNS, alternate 0.0.0.0",
         [](ProfileInput& in) { in.manualDns = true; in.mainDns = QStringLiteral("8.8.8.8"); },
         ProfileInputCheck::Ok},
        {"manual DNS, preferred 0.0.0.0",
         [](ProfileInput& in) { in.manualDns = true; in.altDns = QStringLiteral("8.8.4.4"); },
         ProfileInputCheck::Ok},
        {"manual PDP 0.0.0.0", [](ProfileInput& in) { in.manualPdp = true; },
         ProfileInputCheck::NoPdpAddress},
        {"manual PDP not an address",
         [](ProfileInput& in) { in.manualPdp = true; in.pdpAddress = QStringLiteral("10.0.0"); },
         ProfileInputCheck::BadAddress},
        {"manual DNS not an address",
         [](ProfileInput& in) { in.manualDns = true; in.mainDns = QStringLiteral("dns"); },
         ProfileInputCheck::BadAddress},
        {"blank name", [](ProfileInput& in) { in.name = QStringLiteral("   "); },
         ProfileInputCheck::EmptyName},
        {"name taken", [](ProfileInput& in) { in.name = QStringLiteral("Home"); },
         ProfileInputCheck::NameRepeated},
        {"name taken but for blanks", [](ProfileInput& in) { in.name = QStringLiteral("  Home "); },
         ProfileInputCheck::NameRepeated},
        {"name like an entry with blanks", [](ProfileInput& in) { in.name = QStringLiteral("Spaced"); },
         ProfileInputCheck::NameRepeated},
        {"names differ in case", [](ProfileInput& in) { in.name = QStringLiteral("home"); },
         ProfileInputCheck::Ok},
        {"taken name comes before a bad APN",
         [](ProfileInput& in) { in.name = QStringLiteral("Home"); in.manualApn = true; in.apn = QStringLiteral("a_b"); },
         ProfileInputCheck::NameRepeated},
        {"bad APN", [](ProfileInput& in) { in.manualApn = true; in.apn = QStringLiteral("a b"); },
         ProfileInputCheck::BadApn},
        {"blank APN", [](ProfileInput& in) { in.manualApn = true; in.apn = QStringLiteral("  "); },
         ProfileInputCheck::BadApn},
        {"good APN", [](ProfileInput& in) { in.manualApn = true; in.apn = QStringLiteral("cmnet "); },
         ProfileInputCheck::Ok},
        // What the card's +CGAUTH and pppd's quoted words cannot take.
        {"quote in the user name", [](ProfileInput& in) { in.userName = QStringLiteral("a\"b"); },
         ProfileInputCheck::BadCredentials},
        {"backslash in the password", [](ProfileInput& in) { in.password = QStringLiteral("pa\\ss"); },
         ProfileInputCheck::BadCredentials},
        {"line end in the password", [](ProfileInput& in) { in.password = QStringLiteral("pa\nss"); },
         ProfileInputCheck::BadCredentials},
        {"blanks and symbols are fine", [](ProfileInput& in) { in.userName = QStringLiteral("web user@isp"); in.password = QStringLiteral("p'a$s!"); },
         ProfileInputCheck::Ok},
    };
    // " Spaced  " carries blanks on both sides. The "Spaced" row therefore shows that stored names
    // are trimmed too, not only the typed one.
    const QStringList others{QStringLiteral("Home"), QStringLiteral(" Spaced  ")};
    for (const Case& c : cases) {
        // A fresh input for each row, so no change leaks into the next case.
        ProfileInput in = validInput();
        c.change(in);
        EXPECT_EQ(checkProfileInput(in, others), c.expected) << c.what;
    }
}

// Traces how input becomes stored text. Booleans become "0" or "1". A manual flag of false gives
// `IsAutoGet*` "1". `pdpTypeIp` false gives "PPP" and `authPap` false gives "CHAP". The APN loses
// its trailing blanks while the name keeps its blanks.
TEST(ProfileInput, TheRecordTheDialogsSave)
{
    ProfileInput in;
    in.name = QStringLiteral(" Office ");
    in.userName = QStringLiteral("user");
    in.password = QStringLiteral("secret");
    in.saveUserAndPass = true;
    in.askUserAndPass = true;
    in.dialNumber = QStringLiteral("*99#");
    in.manualApn = true;
    in.apn = QStringLiteral("cmnet  ");
    in.manualDns = true;
    in.mainDns = QStringLiteral("8.8.8.8");
    in.manualPdp = false;
    in.pdpTypeIp = false;
    in.authPap = false;

    // `manualPdp` is false here, so the PDP flag reads "1" and the untouched address is stored
    // empty.
    const DialProfile added = makeDialProfile(in, ProfileDialog::Add);
    EXPECT_EQ(profileText(added.Name), QStringLiteral(" Office ")) << "the name as typed";
    EXPECT_EQ(profileText(added.UserName), QStringLiteral("user"));
    EXPECT_EQ(profileText(added.UserPass), QStringLiteral("secret"));
    EXPECT_EQ(profileText(added.DialNum), QStringLiteral("*99#"));
    EXPECT_EQ(profileText(added.IsAutoGetAPN), QStringLiteral("0"));
    EXPECT_EQ(profileText(added.APN), QStringLiteral("cmnet"));
    EXPECT_EQ(profileText(added.IsAutoGetDNS), QStringLiteral("0"));
    EXPECT_EQ(profileText(added.MainDNSaddr), QStringLiteral("8.8.8.8"));
    EXPECT_EQ(profileText(added.AltDNSAddr), QStringLiteral("0.0.0.0")) << "the add dialog keeps 0.0.0.0";
    EXPECT_EQ(profileText(added.IsAutoGetPDP), QStringLiteral("1"));
    EXPECT_EQ(profileText(added.pdpAddr), QString());
    EXPECT_EQ(profileText(added.pdpType), QStringLiteral("PPP"));
    EXPECT_EQ(profileText(added.AuthType), QStringLiteral("CHAP"));
    EXPECT_EQ(profileText(added.askUserAndPass), QStringLiteral("1"));
    EXPECT_EQ(profileText(added.SaveuserAndPass), QStringLiteral("1"));

    const DialProfile edited = makeDialProfile(in, ProfileDialog::Edit);
    EXPECT_EQ(profileText(edited.AltDNSAddr), QString()) << "the edit dialog stores 0.0.0.0 as empty";
    EXPECT_EQ(profileText(edited.MainDNSaddr), QStringLiteral("8.8.8.8"));

    // `in` is reused, so `saveUserAndPass` is the only difference from the first record.
    in.saveUserAndPass = false;
    const DialProfile unsaved = makeDialProfile(in, ProfileDialog::Add);
    EXPECT_EQ(profileText(unsaved.UserPass), QString()) << "a password not to be kept is not written";
    EXPECT_EQ(profileText(unsaved.SaveuserAndPass), QStringLiteral("0"));

    // With a default-built input, automatic DNS leaves the main address empty, and the unset
    // `pdpTypeIp` and `authPap` mean IP and PAP.
    const DialProfile automatic = makeDialProfile(ProfileInput{}, ProfileDialog::Add);
    EXPECT_EQ(profileText(automatic.IsAutoGetDNS), QStringLiteral("1"));
    EXPECT_EQ(profileText(automatic.MainDNSaddr), QString());
    EXPECT_EQ(profileText(automatic.pdpType), QStringLiteral("IP"));
    EXPECT_EQ(profileText(automatic.AuthType), QStringLiteral("PAP"));
}

} // namespace
