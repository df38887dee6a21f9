// The print comments file: reading its sections, merging the ten comments into the bytes
// as they were read, the first save into a missing or empty file, a second save that
// changes nothing, sections in another order and unknown ones kept, a "[" inside a
// comment, and a write that fails midway leaving the old file.

#include "programs/Firma/firmcomments.h"

#include "platform/text/cp1250.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray golden(const char* name)
{
    QFile f(QStringLiteral(FIRMA_GOLDEN) + QLatin1Char('/') + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing golden file>");
}

// Writes the bytes as a new golden file when SUITE_UPDATE_GOLDEN is set.
void expectGolden(const QByteArray& bytes, const char* name)
{
    if (qEnvironmentVariableIsSet("SUITE_UPDATE_GOLDEN")) {
        QFile f(QStringLiteral(FIRMA_GOLDEN) + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    EXPECT_EQ(bytes, golden(name)) << name;
}

std::array<QString, fc4kindCount> textsOf(const QByteArray& file) { return fc4load(file); }

TEST(FirmaComments, MissingOrEmptyFileKeepsTheDefaultsAndTheFirstSaveWritesTenSections)
{
    for (const QByteArray& start : {QByteArray(), QByteArray("")}) {
        const auto texts = textsOf(start);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(texts[size_t(k)], fc4defaultLine());
        EXPECT_EQ(texts[9], QString());
        const QByteArray saved = fc4mergeAll(start, texts);
        expectGolden(saved, "fresh.znt");
        // Every comment but the last reads back with the empty line the next header left.
        const auto back = textsOf(saved);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(back[size_t(k)], fc4defaultLine() + QStringLiteral("\r\n")) << k;
        EXPECT_EQ(back[9], QString());
        // A second save without changes leaves the bytes as they are.
        EXPECT_EQ(fc4mergeAll(saved, back), saved);
    }
}

TEST(FirmaComments, SectionsInAnyOrderAndUnknownOnesStayWhereTheyAre)
{
    const QByteArray file = cp1250::fromUnicode(QStringLiteral(
        "[Inne]\r\nnie nasze\r\n[Komentarz Gwarancji]\r\nGwarancja 12 miesięcy\r\n[Komentarz VAT]\r\nDziękujemy za "
        "zakupy\r\n"));
    const auto texts = textsOf(file);
    EXPECT_EQ(texts[0], QStringLiteral("Dziękujemy za zakupy"));
    EXPECT_EQ(texts[9], QStringLiteral("Gwarancja 12 miesięcy"));
    EXPECT_EQ(texts[1], QString()); // a kind without a section reads empty, not the default
    auto changed = texts;
    changed[0] = QStringLiteral("Zapłata przelewem\r\nw ciągu 14 dni");
    changed[7] = QStringLiteral("Zamówienie ważne 7 dni");
    expectGolden(fc4mergeAll(file, changed), "reordered.znt");
    EXPECT_EQ(fc4section(fc4mergeAll(file, changed), QStringLiteral("Inne")), QStringLiteral("nie nasze"));
}

TEST(FirmaComments, ABracketInsideACommentEndsIt)
{
    const QByteArray file = fc4merge(QByteArray(), QStringLiteral("Komentarz WZ"), QStringLiteral("Wydano [kopia] 1"));
    EXPECT_EQ(file, QByteArray("[Komentarz WZ]\r\nWydano [kopia] 1\r\n"));
    EXPECT_EQ(fc4section(file, QStringLiteral("Komentarz WZ")), QStringLiteral("Wydano "));
}

TEST(FirmaComments, NamesMatchExactlyAndAHeaderWithoutItsLineReadsEmpty)
{
    const QByteArray file("[komentarz vat]\r\nmale\r\n[Komentarz VAT]");
    EXPECT_EQ(fc4section(file, QStringLiteral("Komentarz VAT")), QString());
    EXPECT_EQ(fc4section(file, QStringLiteral("komentarz vat")), QStringLiteral("male"));
    EXPECT_EQ(fc4merge(file, QStringLiteral("Komentarz VAT"), QStringLiteral("x")),
              QByteArray("[komentarz vat]\r\nmale\r\n[Komentarz VAT]x\r\n"));
}

TEST(FirmaComments, AWriteThatFailsMidwayKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("RAP_TXT.ZNT"));
    const QByteArray old = fc4mergeAll(QByteArray(), textsOf(QByteArray()));
    ASSERT_TRUE(fc4writeFile(path, old));
    EXPECT_EQ(fc4readFile(path), old);
    fc4seam::failWriteAfter(20);
    auto texts = textsOf(old);
    texts[0] = QStringLiteral("nowy");
    EXPECT_FALSE(fc4writeFile(path, fc4mergeAll(old, texts)));
    fc4seam::failWriteAfter(-1);
    EXPECT_EQ(fc4readFile(path), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({QStringLiteral("RAP_TXT.ZNT")}));
    EXPECT_TRUE(fc4writeFile(path, fc4mergeAll(old, texts)));
    EXPECT_EQ(textsOf(fc4readFile(path))[0], QStringLiteral("nowy"));
}

} // namespace
