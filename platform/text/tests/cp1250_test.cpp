/*
 * Checks the CP1250 conversions and case tables, partly over all 256 byte values and partly on
 * Polish samples with their expected bytes written out. The last test takes Qt's Unicode case
 * mapping as an independent reference for the upper-case table.
 */
#include "platform/text/cp1250.h"

#include <gtest/gtest.h>

TEST(Cp1250, EveryByteRoundTrips)
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i) all[i] = char(i);
    QString s = cp1250::toUnicode(all);
    ASSERT_EQ(s.size(), 256);
    EXPECT_EQ(cp1250::fromUnicode(s), all);
}

TEST(Cp1250, UndefinedBytesAreC1Controls)
{
    for (int b : {0x81, 0x83, 0x88, 0x90, 0x98}) EXPECT_EQ(cp1250::toChar((unsigned char)b), char16_t(b));
}

TEST(Cp1250, PolishTextSurvives)
{
    const QString text = QString::fromUtf8("Zażółć gęślą jaźń");
    QByteArray bytes = cp1250::fromUnicode(text);
    EXPECT_EQ(bytes, QByteArray("Za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1"));
    EXPECT_EQ(cp1250::toUnicode(bytes), text);
}

TEST(Cp1250, CharactersOutsideBecomeQuestionMarks)
{
    // Starts as true so that the check below proves fromChar cleared it.
    bool ok = true;
    EXPECT_EQ(cp1250::fromChar(u'\u4E2D', &ok), '?');
    EXPECT_FALSE(ok);
    // The expected literal is split because "\x80b" would be read as one longer hex escape.
    EXPECT_EQ(cp1250::fromUnicode(QString::fromUtf8("a€b中")),
              QByteArray("a\x80"
                         "b?"));
}

TEST(Cp1250, PolishUpperAndLowerCase)
{
    QByteArray lowerBytes = cp1250::fromUnicode(QString::fromUtf8("zażółć gęślą jaźń"));
    QByteArray upperBytes = cp1250::upper(lowerBytes);
    EXPECT_EQ(upperBytes, cp1250::fromUnicode(QString::fromUtf8("ZAŻÓŁĆ GĘŚLĄ JAŹŃ")));
    EXPECT_EQ(cp1250::lower(upperBytes), lowerBytes);
    EXPECT_EQ(cp1250::upperText(QString::fromUtf8("ąćęłńóśźż")), QString::fromUtf8("ĄĆĘŁŃÓŚŹŻ"));
}

TEST(Cp1250, CaseTablesAgreeWithUnicode)
{
    // Every CP1250 letter whose Unicode upper case is also in CP1250 maps to it.
    for (int b = 0; b < 256; ++b) {
        // For byte 0xB3 this is ł; its upper case Ł encodes to 0xA3, which upper() must return.
        QChar c(cp1250::toChar((unsigned char)b));
        bool ok = false;
        unsigned char u = cp1250::fromChar(c.toUpper().unicode(), &ok);
        if (b == 0xB5) continue; // micro sign: its upper case is Greek, outside CP1250
        if (ok)
            EXPECT_EQ(cp1250::upper((unsigned char)b), u) << "byte " << b;
        else
            EXPECT_EQ(cp1250::upper((unsigned char)b), b) << "byte " << b;
    }
    // The two signs are 0x20 apart like a letter pair; the loop above does not test lower().
    EXPECT_EQ(cp1250::upper(0xF7), 0xF7);
    EXPECT_EQ(cp1250::lower(0xD7), 0xD7);
}
