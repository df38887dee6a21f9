// The dues tables of the previous data version: their files as outside readers see them,
// the key builders of their tag shapes, the tag lookup by name and the index rebuild.

#include "data/T_DBFMDX.h"
#include "data/tests/schema_fixture.h"

#include "data/CB_FTEXT.h"

#include <QFileInfo>

namespace {

using schematest::SchemaFixture;

// Checks the dues tables from two sides: tables are opened, filled and reindexed through the
// program's own calls, then, once closed, read back from disk by separate programs, perlRead for
// the structure and tags and pythonRead for the records. A change to a field list, tag list or key
// builder therefore has to agree with the files themselves, not just with the code that writes
// them. The tests depend on the fixture's data folder, and a table is closed before an outside
// reader is pointed at it.
class DuesTables : public SchemaFixture {
protected:
    // What python3-dbfread reads of a table: its field names, then each record's values.
    QStringList pythonRead(const QString& table)
    {
        // With ignore_missing_memofile=False a table whose memo file is absent raises an
        // exception, so the script ends with a non-zero code and the exit check fails instead of
        // the memo being silently skipped.
        static const char* script = R"PY(
import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1250', ignore_missing_memofile=False)
print('|'.join(t.field_names))
for r in t:
    print('|'.join(str(v) for v in r.values()))
)PY";
        QProcess p;
        // After -c Python takes the script text, and the next argument arrives as sys.argv[1], the
        // table's path.
        p.start("/usr/bin/python3", {"-c", script, table});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // The first element is the header of field names, so a table with one record gives two
        // lines; skipping empty parts drops the piece after the last line break.
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
};

TEST_F(DuesTables, TheFourTablesAsOutsideReadersSeeThem)
{
    // The lists are held by reference, so the size checks below see them as they stand after the
    // open, not as they were when the array was built.
    struct Table {
        const char* name;
        std::function<dbHndl(dbHndl&)> open;
        const dbFieldList& fields;
        const dbTagList& tags;
        size_t fieldCount, tagCount;
    };
    dbHndl kasaV2 = 0, faktury = 0, towDost = 0, towSprz = 0;
    const Table tables[] = {
        {"KASAV2", [](dbHndl& h) { return dbf4openKasaV2(h, 0); }, dbfFieldsKasaV2, dbfTagsKasaV2, 19, 12},
        {"FAKTURY", [](dbHndl& h) { return dbf4openFaktury(h, 0); }, dbfFieldsFaktury, dbfTagsFaktury, 27, 7},
        {"TOW_DOST", [](dbHndl& h) { return dbf4openTowDost(h, 0); }, dbfFieldsTowDost, dbfTagsTowDost, 17, 2},
        {"TOW_SPRZ", [](dbHndl& h) { return dbf4openTowSprz(h, 0); }, dbfFieldsTowSprz, dbfTagsTowSprz, 14, 2},
    };
    // Paired with tables[] by position: a table added there needs its handle at the same index
    // here.
    dbHndl* handles[] = {&kasaV2, &faktury, &towDost, &towSprz};
    for (size_t i = 0; i < std::size(tables); ++i) {
        const Table& t = tables[i];
        SCOPED_TRACE(t.name);
        dbHndl& h = *handles[i];
        const dbHndl opened = openInPasses([&] { return t.open(h); });
        ASSERT_NE(opened, 0);
        // The opener reports the handle twice, as its result and through the reference, and both
        // have to agree.
        EXPECT_EQ(opened, h);
        EXPECT_EQ(t.fields.size(), t.fieldCount);
        EXPECT_EQ(t.tags.size(), t.tagCount);
        EXPECT_EQ(dbTableName(h), QString::fromLatin1(t.name));
        // Closed first, because the next check reads the DBF and CDX from disk in another process.
        fl4close(h);
        const QString base = dataPath + QString::fromLatin1(t.name);
        EXPECT_EQ(sortedTags(perlRead(base + ".DBF", base + ".CDX")), listLines(t.fields, t.tags));
    }
    // The rows the readers show: the wider CENAZ of sales lines, DATAW of purchase lines as
    // text, the memo of an invoice and the day numbers of a receivable.
    const auto field = [](const dbFieldList& list, const char* name) {
        // Gives type, length and decimals in one string, so a numeric field of length 9 with 3
        // decimals reads "N 9.3".
        for (const dbFieldDef& f : list)
            if (f.name == QLatin1String(name)) return QStringLiteral("%1 %2.%3").arg(f.type).arg(f.len).arg(f.dec);
        // A name that is not in the list gives an empty string, which fails the comparison by
        // itself.
        return QString();
    };
    EXPECT_EQ(field(dbfFieldsTowSprz, "CENAZ"), QStringLiteral("N 9.3"));
    EXPECT_EQ(field(dbfFieldsTowDost, "CENAZ"), QStringLiteral("N 8.2"));
    EXPECT_EQ(field(dbfFieldsTowDost, "DATAW"), QStringLiteral("C 1.0"));
    EXPECT_EQ(field(dbfFieldsFaktury, "OPIS"), QStringLiteral("M 10.0"));
    ASSERT_NE(dbf4openKasaV2(kasaV2, 0), 0);
    add(kasaV2,
        {{"IDF", "12"},
         {"IDLAN", "A"},
         {"IDDK", "5"},
         {"NAL", "150.5"},
         {"DATAP", "46097"},
         {"NUMER", "30.00"},
         {"TYP", "N+"},
         {"INFO", "Czynsz za marzec"},
         {"KONTO", "2"}});
    fl4close(kasaV2);
    const QStringList rows = pythonRead(dataPath + "KASAV2.DBF");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0],
              QStringLiteral("IDF|IDLAN|IDDK|NAL|DATAP|NUMER|TYP|NUMWEW|PLATNOSC|DATAW|INFO|REJ|KONTO|FK|GOT|KW|"
                             "IDKP|DOK|RES"));
    // dbfread turns numeric fields into numbers, so NAL prints as 150.5 whatever its decimals;
    // NUMER keeps both zeros of 30.00 because it is stored as text.
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("12|A|5|150.5|46097|30.00|N+|"))) << rows[1].toStdString();
    ASSERT_NE(dbf4openFaktury(faktury, 0), 0);
    add(faktury, {{"IDF", "7"}, {"NUMER", "FV 7/2026"}, {"TYP", "FV"}, {"IDLAN", "A"}, {"IDDK2", "5"}});
    fl4close(faktury);
    const QStringList invoices = pythonRead(dataPath + "FAKTURY.DBF");
    ASSERT_EQ(invoices.size(), 2);
    EXPECT_EQ(invoices[0].split('|').size(), 27);
    // The second column was given no value in the record above; dbfread returns None for it, which
    // str() prints as the word.
    EXPECT_TRUE(invoices[1].startsWith(QStringLiteral("7|None|FV 7/2026|"))) << invoices[1].toStdString();
    // The field lists the callers copy.
    dbFieldList copy;
    for (const auto& [fill, expected] : {std::pair<void (*)(dbFieldList&), size_t>{dbf4copyKasaV2Fields, 19},
                                         {dbf4copyTowDostFields, 17},
                                         {dbf4copyTowSprzFields, 14}}) {
        // The same list is passed to each function without being cleared, so each must replace the
        // content: appending would give 19 + 17 = 36 on the second round.
        fill(copy);
        EXPECT_EQ(copy.size(), expected);
    }
}

TEST_F(DuesTables, KeysAreBlankPaddedAndTakeTheirDatesEitherWay)
{
    // 16 March 2026: day number 46097.
    const QString shown = fm4dateText(QStringLiteral("20260316"));
    struct Case {
        const char* what;
        QString key, expected;
    };
    // Numbers are right-aligned in fixed widths: 42 in seven places makes "A     42N", and account
    // 3 takes three, as in "A     42  3+46097". Kinds are padded or cut to their width, so "K"
    // with account 2 becomes "K " + "  2" + "46097". A left-out trailing part shortens the key
    // rather than leaving blanks. A number wider than its field turns into asterisks, seven of
    // them for 12345678. Some keys carry the date as a day number, the Pr ones as YYYYMMDD, and
    // both accept the stored and the display form.
    const Case cases[] = {
        {"NzIDF", dbf4keyNzIDF("A", 42, "N+"), "A     42N"},
        {"NzIDKP", dbf4keyNzIDKP("A", 1234567, "K"), "A1234567K"},
        {"NzIDDK, kind N itself", dbf4keyNzIddk("A", 42, 0, "N", ""), "A     42N"},
        {"NzIDDK, kind N+ gives +", dbf4keyNzIddk("A", 42, 3, "N+", "20260316"), "A     42  3+46097"},
        {"NzIDDK, a display date", dbf4keyNzIddk("A", 42, 3, "N-", shown), "A     42  3-46097"},
        {"NzKonto", dbf4keyNzKonto("A", 7, "20260316"), "A  746097"},
        {"NzKonto without a date", dbf4keyNzKonto("A", 7, ""), "A  7"},
        {"NzKasDAT", dbf4keyNzKasDAT("12", 3, shown), "12  346097"},
        {"NzTyp, a short kind padded", dbf4keyNzTyp("K", "20260316"), "K  46097"},
        {"NzTyp, three characters at most", dbf4keyNzTyp("K+N!", ""), "K+N"},
        {"NzTypDat, no account: no date", dbf4keyNzTypDat("K+", 0, "20260316"), "K+"},
        {"NzTypDat, a short kind padded", dbf4keyNzTypDat("K", 2, "20260316"), "K   246097"},
        {"PrIDF", dbf4keyPrIDF("A", 7, "V"), "A      7V"},
        {"PrIDFP", dbf4keyPrIDFP("A", 7, ""), "A      7"},
        {"PrTYP, stored date", dbf4keyPrTYP("FVX", "20260316"), "FV20260316"},
        {"PrTYP, display date", dbf4keyPrTYP("FV", shown), "FV20260316"},
        {"PrMTYP, display date", dbf4keyPrMTYP("A", 2, "FV", shown), "A  2FV20260316"},
        {"PrMTYP, stored date", dbf4keyPrMTYP("A", 2, "FV", "20260316"), "A  2FV20260316"},
        {"PrIDDK", dbf4keyPrIDDK("A", 5, "FV", ""), "A      5FV"},
        {"IdfPoz", dbf4keyIdfPoz("A", 7, 12), "A      7 12"},
        {"IdfPoz without a line", dbf4keyIdfPoz("A", 7, 0), "A      7"},
        {"IdfpIdt", dbf4keyIdfpIdt("A", 7, 345), "A      7    345"},
        {"IdfpIdt without goods (NzMIDF)", dbf4keyIdfpIdt("A", -7, 0), "A     -7"},
        {"a number too wide for its STR", dbf4keyIdfPoz("A", 12345678, 0), "A*******"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.key, c.expected) << c.what;
    // The keys find their records in the tags they are made for.
    dbHndl h = 0;
    ASSERT_NE(openInPasses([&] { return dbf4openKasaV2(h, 0); }), 0);
    add(h,
        {{"IDF", "42"},
         {"IDLAN", "A"},
         {"IDDK", "42"},
         {"NAL", "10"},
         {"DATAP", "46097"},
         {"NUMER", "0"},
         {"TYP", "N+"},
         {"KONTO", "3"}});
    // The negative IDF is there for the NzMIDF seek, and TYP "K+N" serves both NzTyp, which uses
    // three characters, and NzTypDat, which uses the first two.
    add(h, {{"IDF", "-7"}, {"IDLAN", "A"}, {"TYP", "K+N"}, {"DATAP", "46097"}, {"KONTO", "2"}, {"REJ", "3"}});
    EXPECT_EQ(z4seek(h, "NzIDF", dbf4keyNzIDF("A", 42, "N+")), 0);
    // The display date becomes the same 46097 that the first record holds in DATAP, so the key "A
    // 42  3+46097" is found.
    EXPECT_EQ(z4seek(h, "NzIDDKZAL", dbf4keyNzIddk("A", 42, 3, "N+", shown)), 0);
    EXPECT_EQ(z4seek(h, "NzZAL", dbf4keyNzKonto("A", 3, "20260316")), 0);
    EXPECT_EQ(z4seek(h, "NzMIDF", dbf4keyIdfpIdt("A", -7, 0)), 0);
    EXPECT_EQ(z4seek(h, "NzKasDAT", dbf4keyNzKasDAT("A", 3, "20260316")), 0);
    EXPECT_EQ(z4seek(h, "NzTyp", dbf4keyNzTyp("K+N", "20260316")), 0);
    EXPECT_EQ(z4seek(h, "NzTypDat", dbf4keyNzTypDat("K+", 2, "20260316")), 0);
}

TEST_F(DuesTables, TagsByTheExactTableName)
{
    // Placed in the list before each call, so an untouched list can be told from a replaced one.
    const dbTagDef marker{QStringLiteral("MINE"), QStringLiteral("IDLAN"), QString()};
    struct Case {
        const char* name;
        int result;
        int tags; // -1: the list left as it was
        const char* box;
    };
    // Result and list are independent: TOW_SPRZ and KASA return 0 yet leave the list alone, so a
    // caller cannot take 0 to mean that tags were delivered. Only two of the refused names also
    // show a box.
    const Case cases[] = {
        {"FAKTURY", 0, 7, ""},
        {"faktury", 1, -1, ""},
        {"TOW_SPRZ", 0, -1, ""},
        {"KASA", 0, -1, ""},
        {"TOW_HURT", 1, -1, "GetTags(TH): Opcja niedostępna w V3..."},
        {"TOW_MAG", 1, -1, "GetTags(TM): Opcja niedostępna w V3..."},
        {"KASAV2", 1, -1, ""},
        {"", 1, -1, ""},
    };
    ib7seam::setDefault(IB7_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the box count below belongs to this name alone.
        ib7seam::clearBoxes();
        dbTagList list{marker};
        EXPECT_EQ(GetTags(QString::fromLatin1(c.name), list), c.result);
        if (c.tags < 0) {
            ASSERT_EQ(list.size(), 1u);
            EXPECT_EQ(list[0].name, marker.name);
        } else {
            // Exactly seven means the marker is gone, and the assertion also guards the access to
            // list[6].
            ASSERT_EQ(list.size(), size_t(c.tags));
            EXPECT_EQ(list[0].name, QStringLiteral("PrIDF"));
            EXPECT_EQ(list[6].expression, QStringLiteral("IDLAN+STR(IDDK2,7,0)+SUBSTR(TYP,1,2)+DTOS(DATA)"));
        }
        if (*c.box) {
            ASSERT_EQ(ib7seam::boxes().size(), 1u);
            EXPECT_EQ(ib7seam::boxes()[0].title, QString::fromUtf8(c.box));
            EXPECT_EQ(ib7seam::boxes()[0].buttons, QStringList({"OK"}));
        } else {
            EXPECT_TRUE(ib7seam::boxes().empty());
        }
    }
}

TEST_F(DuesTables, ReindexRebuildsItsOwnAndDropsAnOpenTablesIndexes)
{
    dbHndl h = 0;
    ASSERT_NE(openInPasses([&] { return dbf4openFaktury(h, 0); }), 0);
    // Added in reverse order, 2/b before 1/a, so a walk by DokNumer that gives 1, 2 proves the
    // index order and not the record order.
    add(h, {{"IDF", "2"}, {"IDLAN", "A"}, {"NUMER", "b"}, {"TYP", "FV"}});
    add(h, {{"IDF", "1"}, {"IDLAN", "A"}, {"NUMER", "a"}, {"TYP", "FV"}});
    fl4close(h);
    // Closed, its index file gone: FAKTURY rebuilds.
    ASSERT_TRUE(QFile::remove(dataPath + "FAKTURY.CDX"));
    EXPECT_EQ(dbf4reindexDues("FAKTURY"), 0);
    EXPECT_TRUE(QFile::exists(dataPath + "FAKTURY.CDX"));
    // Open in this program: rebuilt in place, the program goes on with it.
    ASSERT_NE(dbf4openFaktury(h, 0), 0);
    EXPECT_EQ(dbf4reindexDues("FAKTURY"), 0);
    EXPECT_EQ(ends, 0);
    // The rebuild keeps the handle, so code that holds h can go on using it.
    EXPECT_EQ(z4findTable("FAKTURY"), h);
    EXPECT_EQ(walk(h, "DokNumer", "IDF"), QStringList({"1", "2"}));
    EXPECT_EQ(z4seek(h, "PrIDF", dbf4keyPrIDF("A", 2, "V")), 0);
    fl4close(h);
    int tags = 0;
    for (const QString& line : perlRead(dataPath + "FAKTURY.DBF", dataPath + "FAKTURY.CDX"))
        if (line.startsWith("T|")) ++tags;
    // Seven again after two rebuilds: no tag was lost or doubled.
    EXPECT_EQ(tags, 7);
    // An open KASA loses its index files and is not rebuilt here; a name of another case
    // is no name of this family.
    ASSERT_NE(openInPasses([] { return dbf4openKasa(hKasa, 0); }), 0);
    // Makes sure the index file is there beforehand, so its absence afterwards is the call's
    // doing.
    ASSERT_TRUE(QFile::exists(dataPath + "KASA.CDX"));
    // Here -1 does not mean that nothing happened: the index file is deleted all the same.
    EXPECT_EQ(dbf4reindexDues("KASA"), -1);
    EXPECT_FALSE(QFile::exists(dataPath + "KASA.CDX"));
    EXPECT_EQ(dbf4reindexDues("faktury"), -1);
    EXPECT_EQ(ends, 0);
}

} // namespace
