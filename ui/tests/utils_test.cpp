/*
 * Checks the text utilities that need no form: tag sections, separated items, settings files,
 * packed numbers, paths and the spinner. Most tests pass literal input and compare the result, and
 * the settings tests read the file back through the ini functions to see what was really stored.
 * The own section set with ut7setOwnSection outlasts a test, so each test that relies on it sets
 * it first. The spinner also keeps its position between calls.
 */
#include "ui/MV_UTILS.h"
#include "platform/text/cp1250.h"

#include "platform/text/ini.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Ut7Tag, Sections)
{
    struct Case {
        const char* tag;
        const char* key;
        const char* want;
    };
    // The key must follow the opening bracket directly, so a dot before it hides the section. The
    // blank after the key is dropped, while an equals sign stays part of the value.
    const Case cases[] = {
        {"FB<C=OK><K KEY_RETURN,1>", "C", "=OK"},
        {"FB<C=OK><K KEY_RETURN,1>", "K", "KEY_RETURN,1"},
        {"<H 431>", "H", "431"},
        {"<.K KEY_ESCAPE,1>", "K", ""},
        {"<C 7, 4, 9, 9, 6, 0>", "C", "7, 4, 9, 9, 6, 0"},
        {"<-171>", "-", "171"},
        {"<G>", "G", ""},
        {"<H 12", "H", ""}, // no closing bracket
        {"FB<C=A><C=B>", "C", "=A"}, // the first section wins
    };
    for (const Case& c : cases) EXPECT_EQ(ut7tagSection(c.tag, c.key), QString(c.want)) << c.tag << " " << c.key;

    // The prefix is the text before the first bracket with its outer blanks removed, so a lone
    // blank counts as no prefix.
    EXPECT_EQ(ut7tagPrefix(" <H 257><P 0,4>"), "");
    EXPECT_EQ(ut7tagPrefix("FS"), "FS");
    EXPECT_EQ(ut7tagPrefix(" FB <C=OK>"), "FB");
    EXPECT_TRUE(ut7tagHas("<G>", "G"));
    EXPECT_FALSE(ut7tagHas("<.K x>", "K"));
    // A section opened with a star ends only at "*>", so its value may contain a closing bracket.
    // Without a starred section the plain one is used, and an unclosed one gives nothing.
    EXPECT_EQ(ut7tagSectionStar("X<*D a>b*><D c>", "D"), "a>b");
    EXPECT_EQ(ut7tagSectionStar("X<D c>", "D"), "c");
    EXPECT_EQ(ut7tagSectionStar("X<*D a>b", "D"), "");
}

TEST(Ut7Tag, Writers)
{
    EXPECT_EQ(ut7tagWithSection("FB<C=OK><H 5>", "H 7"), "FB<C=OK><H 7>");
    // The old section is removed and the new one added at the end, so a section can change its
    // place. Blanks before the new text are dropped.
    EXPECT_EQ(ut7tagWithSection("FB<H 5><C=OK>", "  H 7"), "FB<C=OK><H 7>");
    EXPECT_EQ(ut7tagWithoutSection("FB<C=OK><H 5>", "C"), "FB<H 5>");
    // A section without its closing bracket is not recognised, and the tag comes back unchanged.
    EXPECT_EQ(ut7tagWithoutSection("FB<H 5", "H"), "FB<H 5");
}

TEST(Ut7Item, CommaItems)
{
    const QString t = ut7tagSection("<C 7, 4, 9, 9, 6, 0>", "C");
    // Items count from 1 and lose their outer blanks; an index of 0 or past the end gives empty
    // text. The rest from item 5 on keeps its inner comma and blank.
    EXPECT_EQ(ut7item(t, 1), "7");
    EXPECT_EQ(ut7item(t, 6), "0");
    EXPECT_EQ(ut7item(t, 7), "");
    EXPECT_EQ(ut7item(t, 0), "");
    EXPECT_EQ(ut7itemRest(t, 5), "6, 0");
    // The number is read up to the first character that does not fit, so "12.5x" gives 12.5, and
    // an empty item gives 0.
    EXPECT_EQ(ut7itemVal("KB7PRESS_BUTTON, 12.5x, 3", 2), 12.5);
    EXPECT_EQ(ut7itemVal("a,,b", 2), 0.0);
    EXPECT_EQ(ut7itemBy("a|b|c", 3, "|"), "c");
    EXPECT_EQ(ut7itemValBy("1;-2,5;3", 2, ";"), -2.0);
}

TEST(Ut7Ini, GetWithDefaultsAndWriteBack)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "\\Solvshell.ini";
    ini::writeString(file, "Dokumenty Solvanta", "Pusty", "");
    ini::writeString(file, "Dokumenty Solvanta", "Jest", "  wartość  ");
    ini::writeString(file, "Solvanta", "Tak1", "tak");
    ini::writeString(file, "Solvanta", "Tak2", "TAK  ");
    ut7setOwnSection("Dokumenty Solvanta");

    EXPECT_EQ(ut7iniGet("", "Jest", "x", file), QString::fromUtf8("wartość"));
    // An empty stored value counts as missing and gives the default. The last argument decides
    // whether that default is also written to the file, which the direct reads before and after
    // confirm.
    EXPECT_EQ(ut7iniGet("", "Pusty", "44", file, false), "44");
    EXPECT_EQ(ini::readString(file, "Dokumenty Solvanta", "Pusty", "?"), "");
    EXPECT_EQ(ut7iniGet("", "Pusty", "44", file, true), "44");
    EXPECT_EQ(ini::readString(file, "Dokumenty Solvanta", "Pusty"), "44");

    // Only capital "TAK" means yes, though blanks after it do no harm.
    EXPECT_FALSE(ut7iniGetYes("Solvanta", "Tak1", "NIE", file));
    EXPECT_TRUE(ut7iniGetYes("Solvanta", "Tak2", "NIE", file));
    EXPECT_TRUE(ut7iniGetYes("Solvanta", "Brak", "TAK", file, true));
    EXPECT_EQ(ini::readString(file, "Solvanta", "Brak"), "TAK");

    const QString longValue(1000, QLatin1Char('x')); // no 255-character limit
    ut7iniPut("Solvanta", "Dlugi", longValue, file);
    EXPECT_EQ(ut7iniGet("Solvanta", "Dlugi", "", file), longValue);
}

TEST(Ut7Misc, PackNumAndSlashes)
{
    // Each character holds two decimal digits plus 48, highest pair first: 12345 splits into 01,
    // 23 and 45, giving 49, 71 and 93.
    const QString p = ut7packNum(12345, 3);
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].unicode(), 49);
    EXPECT_EQ(p[1].unicode(), 71);
    EXPECT_EQ(p[2].unicode(), 93);
    EXPECT_EQ(ut7unpackNum(p), 12345);
    // Four characters hold at most 99999999, the largest value tried here. A negative number
    // cannot be packed and gives empty text.
    for (std::int64_t v : {0LL, 1LL, 99LL, 100LL, 99999999LL}) EXPECT_EQ(ut7unpackNum(ut7packNum(v, 4)), v);
    EXPECT_EQ(ut7packNum(-1, 3), "");
    // Pairs from 80 on are bytes 128..147 of the code page: they survive a field's bytes.
    for (std::int64_t v : {80LL, 8099LL, 99989796LL}) {
        // For 8099 the pairs are 00, 00, 80 and 99, so the last two characters are 128 and 147,
        // outside ASCII. The trip through the code page bytes must bring back the same number.
        const QString packed = ut7packNum(v, 4);
        EXPECT_EQ(ut7unpackNum(cp1250::toUnicode(cp1250::fromUnicode(packed))), v) << v;
    }

    EXPECT_EQ(ut7addSlash("C:\\DANE"), "C:\\DANE\\");
    // A blank after the backslash does not cause a second one, and the blank itself is kept.
    EXPECT_EQ(ut7addSlash("C:\\DANE\\ "), "C:\\DANE\\ ");
    EXPECT_EQ(ut7cutSlash("C:\\DANE\\"), "C:\\DANE");
    EXPECT_EQ(ut7cutSlash("C:\\DANE"), "C:\\DANE");

    EXPECT_EQ(ut7checkMoney(999999999LL * 10000), 999999999LL * 10000);
    // One unit over the limit gives 0; the value is not cut down to the limit.
    EXPECT_EQ(ut7checkMoney(999999999LL * 10000 + 1), 0);

    // Each call moves on by one sign and the fifth repeats the first. The expected text also needs
    // the spinner to be at its start, so no earlier test may call it.
    QString a = ut7spinner(), b = ut7spinner(), c = ut7spinner(), d = ut7spinner(), e = ut7spinner();
    EXPECT_EQ(a + b + c + d + e, QString::fromUtf8("|/—\\|"));
}

TEST(Ut7Ini, AnEmptySectionIsTheOwnSectionForEveryAccess)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "\\Solvshell.ini";
    ini::writeString(file, "Kasa", "Drukarka", " TAK ");
    ut7setOwnSection("Kasa");

    EXPECT_TRUE(ut7iniGetYes("", "Drukarka", "NIE", file));
    EXPECT_TRUE(ut7iniGetYes("", "Szuflada", "TAK", file, true));
    EXPECT_EQ(ini::readString(file, "Kasa", "Szuflada"), "TAK");
    EXPECT_TRUE(ut7iniPut("", "Port", "COM2", file));
    EXPECT_EQ(ini::readString(file, "Kasa", "Port"), "COM2");
    // The value went under the own section, and nothing was stored under an empty section name.
    EXPECT_EQ(ini::readString(file, "", "Port", "?"), "?");
    // The own section would otherwise stay "Kasa" for the tests that follow.
    ut7setOwnSection("");
}
