/*
 * Checks the business root's lifetime. StartupBusinessLayer creates it once even when no card
 * answers, and a second start returns 4002 and keeps the same root. RegisterAppWindow with 0 sets
 * the root's window and with 1 clears it. ShutdownBusinessLayer removes the root and may be called
 * again.
 */
#include "business/TBL_base.h"
#include "device/MecApi.h"
#include "TempFolder.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

TEST(businessRoot, StartsOnceAndShutsDown)
{
    TempFolder dir;
    EXPECT_EQ(businessRoot(), nullptr);
    const std::uint32_t first = StartupBusinessLayer(0, 400, 0);
    EXPECT_NE(first & 0xFFFF, 0u) << "no card here: the library's own failure code";
    ASSERT_NE(businessRoot(), nullptr) << "the root exists even without a card";
    TBL_base* root = businessRoot();
    EXPECT_EQ(StartupBusinessLayer(0, 400, 0), 4002u);
    EXPECT_EQ(businessRoot(), root) << "a second start leaves the root alone";

    QObject window;
    EXPECT_EQ(RegisterAppWindow(&window, 0), 0);
    EXPECT_EQ(root->appWindow(), &window);
    EXPECT_EQ(RegisterAppWindow(&window, 1), 0);
    EXPECT_EQ(root->appWindow(), nullptr);

    EXPECT_EQ(ShutdownBusinessLayer(), 0);
    EXPECT_EQ(businessRoot(), nullptr);
    EXPECT_EQ(ShutdownBusinessLayer(), 0) << "a second shutdown is harmless";
}

} // namespace
