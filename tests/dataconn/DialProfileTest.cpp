#include "dataconn/DialProfile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DialProfile, TextsStayInsideTheirFieldsAndKeepTheirNul)
{
    struct Case {
        const char* what;
        QString text;
        QByteArray stored; // the bytes before the zero padding
    } const cases[] = {
        {"short", QStringLiteral("Home"), "Home"},
        {"exactly the field less one", QStringLiteral("abcdefghijklmnopqrs"), "abcdefghijklmnopqrs"},
        {"too long: cut", QStringLiteral("abcdefghijklmnopqrstuvwxyz"), "abcdefghijklmnopqrs"},
        // 18 two-byte characters do not fit 19 bytes: the ninth 'é' is left out whole.
        {"never half a character", QString(18, QChar(0xE9)), QString(9, QChar(0xE9)).toUtf8()},
    };
    for (const Case& c : cases) {
        DialProfile p{};
        std::memset(p.Name, 'x', sizeof p.Name);
        setProfileText(p.Name, c.text);
        const QByteArray field(p.Name, sizeof p.Name);
        EXPECT_EQ(field.left(c.stored.size()), c.stored) << c.what;
        EXPECT_EQ(field.mid(c.stored.size()), QByteArray(20 - c.stored.size(), '\0')) << c.what;
        EXPECT_EQ(profileText(p.Name), QString::fromUtf8(c.stored)) << c.what;
    }
}

TEST(DialProfile, AFieldWithoutItsNulIsReadWithinItsWidth)
{
    DialProfile p{};
    std::memset(&p, 'z', sizeof p);
    EXPECT_EQ(profileText(p.Name), QString(20, QLatin1Char('z')));
    EXPECT_EQ(profileText(p.pdpType), QString(5, QLatin1Char('z')));
}

TEST(DialProfile, NamesCompareByteForByte)
{
    DialProfile a{}, b{};
    setProfileText(a.Name, QStringLiteral("Work"));
    setProfileText(b.Name, QStringLiteral("work"));
    EXPECT_FALSE(sameProfileName(a, b));
    setProfileText(b.Name, QStringLiteral("Work"));
    EXPECT_TRUE(sameProfileName(a, b));
    b.Name[10] = 'q'; // bytes after the NUL do not count
    EXPECT_TRUE(sameProfileName(a, b));
}

TEST(DialProfile, TheNdisDefaultMarkIsLittleEndianAtOffset400)
{
    NdisProfile n{};
    setNdisDefaultMark(n, 1);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&n);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes + 400), 4), QByteArray("\1\0\0\0", 4));
    EXPECT_EQ(ndisDefaultMark(n), 1);
}

} // namespace
