// The import program's settings and its folder's file list: the keys read with their
// defaults and clamps and written back, the import folder when the stored one is gone,
// the files listed (recognised ones among the first 50) with the mark of a document
// already recorded under its contractor.

#include "import_fixture.h"

#include "programs/Import/filelist.h"

#include "platform/text/winpath.h"
#include "ui/MV_UTILS.h"

#include <QDir>

namespace {

using namespace importtest;
using tradetest::append;

const QString kSection = QStringLiteral("Import dokumentów do Solvanta");

class FileList : public ImportFixture {
protected:
    QString ini;
    bool withImportTable() const override { return true; }
    void SetUp() override
    {
        ImportFixture::SetUp();
        im_ResetSettingsForTests();
        ini = dir.path() + QStringLiteral("/Solvshell.ini");
    }
    void TearDown() override
    {
        im_ResetSettingsForTests();
        ImportFixture::TearDown();
    }
    void writeIni(const QString& body)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(cp1250::fromUnicode(QLatin1Char('[') + kSection + QStringLiteral("]\r\n") + body));
    }
    QString stored(const char* key) { return ut7iniGet(kSection, QString::fromLatin1(key), QStringLiteral("?"), ini); }
};

TEST_F(FileList, SettingsWithTheirDefaultsAndClamps)
{
    const struct {
        const char* stored;
        int read;
        const char* written;
    } cases[] = {{"20", 50, "50"},  {"20000", 9000, "9000"}, {"300", 300, "300"},
                 {"abc", 50, "50"}, {nullptr, 300, "300"},   {"9000", 9000, "9000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        writeIni(c.stored ? QStringLiteral("MaxIloscPozycji=") + QString::fromLatin1(c.stored) + QStringLiteral("\r\n")
                          : QString());
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray was = f.readAll();
        f.close();
        im_ReadSettings(ini, kSection);
        EXPECT_EQ(imSet.maxLines, c.read);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), was); // reading writes no defaults
        f.close();
        im_WriteSettings();
        EXPECT_EQ(stored("MaxIloscPozycji"), QString::fromLatin1(c.written));
    }
    // The defaults as written back.
    writeIni(QString());
    fl4.secondProfile = true;
    im_ReadSettings(ini, kSection);
    im_WriteSettings();
    const struct {
        const char* key;
        const char* value;
    } defaults[] = {{"SelSymbol", "D"},
                    {"ZapisCeny2", "1"},
                    {"PytanieRaport", "1"},
                    {"PytanieSymbol", "0"},
                    {"UaktualnianieKartoteki", "1"}};
    for (const auto& d : defaults) EXPECT_EQ(stored(d.key), QString::fromLatin1(d.value)) << d.key;
    // The symbol of a contractor is kept at once under its own key.
    im_SetContractorSymbol(12, QStringLiteral("AB"));
    EXPECT_EQ(stored("IDDK_12"), QStringLiteral("AB"));
    EXPECT_EQ(im_ContractorSymbol(12), QStringLiteral("AB"));
}

TEST_F(FileList, AStoredFolderThatIsGoneGivesWayToTheMainFoldersImport)
{
    const QString main = fl4.mainFolder; // with its "\"
    writeIni(QStringLiteral("Katalog=") + dir.path() + QStringLiteral("\\nie_ma\\\r\n"));
    im_ReadSettings(ini, kSection);
    EXPECT_EQ(im_ImportFolder(), main + QStringLiteral("import\\"));
    EXPECT_TRUE(QFileInfo(dir.path() + QStringLiteral("/import")).isDir());
    im_WriteSettings();
    EXPECT_EQ(stored("Katalog"), main + QStringLiteral("import"));
    // An existing folder is kept, without its trailing "\".
    QDir().mkpath(dir.path() + QStringLiteral("/PRZYJECIA"));
    writeIni(QStringLiteral("Katalog=") + dir.path() + QStringLiteral("\\PRZYJECIA\\\r\n"));
    im_ReadSettings(ini, kSection);
    EXPECT_EQ(im_ImportFolder(), dir.path() + QStringLiteral("\\PRZYJECIA\\"));
}

TEST_F(FileList, RecognisedFilesAreListedAndMarkedWhenRecordedUnderTheirContractor)
{
    const QString folder = dir.path() + QStringLiteral("/import");
    QDir().mkpath(folder);
    auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The sending company is a contractor here (found by its tax number); the invoice is
    // recorded, the order is not; the transfer's sender is unknown, its number recorded.
    addSender();
    append(hImport, {{"ID", 101}, {"IDDK", 40}, {"TYP", QStringLiteral("VV")}});
    append(hImport, {{"ID", 107}, {"IDDK", 3}, {"TYP", QStringLiteral("OO")}});
    put(QStringLiteral("vat0001.txp"), exported("doc_v.txp"));
    put(QStringLiteral("zam0001.txp"), exported("doc_u.txp"));
    QByteArray transfer = exported("doc_o.txp");
    transfer.replace("000-000-00-00", "999-999-99-99");
    put(QStringLiteral("mm_0001.txp"), transfer);
    put(QStringLiteral("notatka.txt"), "|XXXX|2|");
    put(QStringLiteral("stary.txp"), "|TGMX|3|5  |");
    put(QStringLiteral("wsip.txt"), "|WSIP|FVAT|x|12|991231|G|14|1|A|B|1|1|7|0|?|S|0|P|egz.\r\n");
    bool error = true;
    std::vector<ImpRow> rows = im_ScanRows(folder, &error);
    EXPECT_FALSE(error);
    std::map<QString, ImpRow> byFile;
    for (const ImpRow& r : rows) byFile[QFileInfo(winpath::toPosix(r.path)).fileName()] = r;
    ASSERT_EQ(byFile.size(), 3u);
    EXPECT_TRUE(byFile[QStringLiteral("vat0001.txp")].imported);
    EXPECT_EQ(byFile[QStringLiteral("vat0001.txp")].info.contractor, 40);
    EXPECT_FALSE(byFile[QStringLiteral("zam0001.txp")].imported);
    EXPECT_FALSE(byFile[QStringLiteral("mm_0001.txp")].imported);
    EXPECT_EQ(byFile[QStringLiteral("mm_0001.txp")].formatName, QStringLiteral("Targos"));
    EXPECT_EQ(byFile[QStringLiteral("vat0001.txp")].path, folder + QStringLiteral("\\vat0001.txp"));
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].number, int(i) + 1);
    // WSIP files with the book-trade profile only.
    fl4.publisherProfile = true;
    rows = im_ScanRows(folder);
    EXPECT_EQ(rows.size(), 4u);
    // Of more than 50 files only the first 50 names are looked at.
    for (int i = 0; i < 60; ++i) put(QStringLiteral("f%1.txp").arg(i, 2, 10, QLatin1Char('0')), exported("doc_u.txp"));
    rows = im_ScanRows(folder);
    const int looked = 50;
    EXPECT_LE(int(rows.size()), looked);
    EXPECT_GE(int(rows.size()), looked - 6);
    // The key of a document: number and contractor right-aligned in 7, then the kind text.
    EXPECT_EQ(im_DocKey(101, 40, QStringLiteral("VV")), QStringLiteral("    101     40VV"));
    EXPECT_EQ(im_DocKey(101, 0, QStringLiteral("VV")), QStringLiteral("    101"));
}

} // namespace
