// The check digits of the demo's numbers against published valid numbers and near misses.

#include "tools/demodata/demodata.h"

#include <gtest/gtest.h>

TEST(DemoCheckDigits, Nip)
{
    EXPECT_EQ(demo::nipWithCheck(QStringLiteral("123456321")), QStringLiteral("123-456-32-18"));
    EXPECT_TRUE(demo::nipValid(QStringLiteral("123-456-32-18")));
    EXPECT_FALSE(demo::nipValid(QStringLiteral("123-456-32-19")));
    EXPECT_FALSE(demo::nipValid(QStringLiteral("1234563218"))); // stored with its dashes
    // Nine digits whose weighted sum leaves 10 have no NIP.
    EXPECT_EQ(demo::nipWithCheck(QStringLiteral("879102345")), QString());
    EXPECT_EQ(demo::nipWithCheck(QStringLiteral("12345")), QString());
}

TEST(DemoCheckDigits, Ean13)
{
    EXPECT_EQ(demo::ean13(QStringLiteral("590123412345")), QStringLiteral("5901234123457"));
    EXPECT_EQ(demo::ean13(QStringLiteral("400638133393")), QStringLiteral("4006381333931"));
    EXPECT_EQ(demo::ean13(QStringLiteral("59012341234")), QString());
}

TEST(DemoCheckDigits, AccountNumberAndRegon)
{
    // PL61 1090 1014 0000 0712 1981 2874: bank 109, branch 0101, check digit 4.
    EXPECT_EQ(demo::nrb(QStringLiteral("1090101"), QStringLiteral("0000071219812874")),
              QStringLiteral("61 1090 1014 0000 0712 1981 2874"));
    EXPECT_TRUE(demo::nrbValid(QStringLiteral("61109010140000071219812874")));
    EXPECT_FALSE(demo::nrbValid(QStringLiteral("62 1090 1014 0000 0712 1981 2874")));
    EXPECT_EQ(demo::regonWithCheck(QStringLiteral("12345678")), QStringLiteral("123456785"));
}
