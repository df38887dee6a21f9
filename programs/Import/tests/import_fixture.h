#pragma once
// The import tests' data folder: the trade tests' data set (dictionary, warehouses, goods,
// contractors), the matching's counters and lists declared, the box seam on; and the
// exchange files the export writes (its golden files, kept byte for byte by its tests).

#include "programs/Import/Kojarz.h"
#include "programs/Import/matching.h"
#include "programs/Import/readers.h"
#include "trade/tests/trade_fixture.h"

#include "platform/text/cp1250.h"
#include "views/MV_LL7.h"

#include <QFile>
#include <QStringList>

namespace importtest {

inline QByteArray exported(const char* name)
{
    QFile f(QStringLiteral(IMPORT_EXCHANGE_DIR "/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "no file " << name;
    return f.readAll();
}

// A file of the same document as version 1 wrote it: the version field 1 and each goods
// line cut after its 13th field.
inline QByteArray asVersion1(const QByteArray& v2)
{
    QByteArray out = v2;
    out.replace("|TGMX|2|", "|TGMX|1|");
    QList<QByteArray> lines = out.split('\n');
    for (QByteArray& l : lines) {
        if (!l.startsWith('|') || l.count('|') != 18) continue;
        qsizetype at = -1;
        for (int bars = 0; bars < 14; ++bars) at = l.indexOf('|', at + 1);
        l = l.left(at + 1) + "\r";
    }
    return lines.join('\n');
}

// The exchange file of the export's VAT invoice (both goods at the rate the data set gives
// them) with another kind code, internal number and goods lines: `lines` lines alternating
// the file's two goods (0: the file's own).
inline QByteArray variant(int kindCode, int id, int lines = 0, const char* quantity = nullptr)
{
    QByteArray b = exported("doc_v.txp");
    b.replace("|7% |", "|22%|");
    b.replace("|TGMX|2|5  |", "|TGMX|2|" + QByteArray::number(kindCode).leftJustified(3, ' ') + "|");
    b.replace("|VV|101|", "|VV|" + QByteArray::number(id) + "|");
    QList<QByteArray> all = b.split('\n');
    QList<QByteArray> goods;
    int first = -1;
    for (int i = 0; i < all.size(); ++i)
        if (all[i].startsWith("|  1|") || all[i].startsWith("|  2|")) {
            if (first < 0) first = i;
            goods << all[i];
        }
    if (quantity) {
        for (QByteArray& g : goods) {
            QList<QByteArray> f = g.split('|');
            f[7] = QByteArray(quantity).rightJustified(10, ' ');
            g = f.join('|');
        }
    }
    if (lines > 0) {
        QList<QByteArray> made;
        for (int n = 1; n <= lines; ++n)
            made << QByteArray::number(n).rightJustified(3, ' ').prepend('|') + goods[(n - 1) % 2].mid(4);
        goods = made;
    }
    all.erase(all.begin() + first, all.begin() + first + 2);
    for (int i = 0; i < goods.size(); ++i) all.insert(first + i, goods[i]);
    return all.join('\n');
}

// The fields of the open file one after another, up to the first that runs into its end.
inline QStringList allFields()
{
    QStringList f;
    for (int guard = 0; guard < 1000; ++guard) {
        const QString field = im_ReadField();
        if (im_AtEnd()) break;
        f << field;
    }
    return f;
}

class ImportFixture : public tradetest::TradeFixture {
protected:
    // The optional goods fields of Tow_Hurt.def, written before the goods table is made.
    virtual QString extraGoodsFields() const { return QString(); }
    // The import program's own table IMPORT, made first (a table made on the way closes
    // every open table).
    virtual bool withImportTable() const { return false; }
    bool opensTables() const override { return extraGoodsFields().isEmpty() && !withImportTable(); }

    void SetUp() override
    {
        TradeFixture::SetUp();
        if (!opensTables()) {
            if (!extraGoodsFields().isEmpty()) {
                QFile def(dataPath + QStringLiteral("Tow_Hurt.def"));
                ASSERT_TRUE(def.open(QIODevice::WriteOnly));
                def.write(cp1250::fromUnicode(extraGoodsFields()));
                def.close();
            }
            if (withImportTable()) {
                ASSERT_NE(tradetest::openInPasses([] { return dbf4openImport(hImport, 0); }), 0);
                fl4closeAll();
            }
            ASSERT_TRUE(tradetest::openTables());
            if (withImportTable()) { ASSERT_NE(dbf4openImport(hImport, 0), 0); }
        }
        tradetest::seedAll();
        vat4Load();
        im_ResetForTests();
        ll7resetForTests();
        im_MatchInit();
        ib7seam::clearBoxes();
    }
    void TearDown() override
    {
        hImport = 0;
        im_ResetForTests();
        ll7resetForTests();
        TradeFixture::TearDown();
    }
    QStringList boxTitles() const
    {
        QStringList t;
        for (const auto& b : ib7seam::boxes()) t << b.title;
        return t;
    }
    // The company that sent the export's files as a contractor here (found by its tax
    // number), with the id 40 (or the one given).
    static constexpr std::int32_t senderId = 40;
    static void addSender(std::int32_t id = senderId)
    {
        tradetest::append(hOsoby,
                          {{"IDLAN", fl4.branchId},
                           {"IDDK", id},
                           {"INDEKS", senderId},
                           {"NAZWA", QStringLiteral("Firma Wielobranżowa")},
                           {"NIP", QStringLiteral("000-000-00-00")}});
    }
    // Writes a file into the test's folder; its path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path;
    }
};

} // namespace importtest
