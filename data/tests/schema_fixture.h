#pragma once
// A data folder in a temporary directory with a started engine, for the schema tests:
// tables are opened through the schema's open procedures as a program's start-up does
// (passes until the open gives a handle), records written straight through the engine
// and tags walked in their order; the Perl XBase module reads the files back.

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_ENGINE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4NAV.h"
#include "data/T3_DBF.h"

#include "platform/engine/c4.h"
#include "platform/forms/testing/formtester.h"
#include "platform/text/cp1250.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>

namespace schematest {

struct FieldRow {
    const char* name;
    char type;
    int len;
    int dec;
};
struct TagRow {
    const char* name;
    const char* key;
    const char* filter;
};

class SchemaFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString data; // the data folder as the settings give it
    QString dataPath; // the same as a path of this system
    QString localPath;
    int ends = 0;

    void SetUp() override
    {
        forms::testing::app();
        resetProgramForTests();
        registerProgram([](int16&, int16&, int16&, int16& result) { result = 0; }, [this] { ++ends; });
        ib7seam::enable();
        fl4setProgramFolder(dir.path());
        fl4 = fl4Settings{};
        fl4.mainFolder = dir.path() + "\\";
        data = dir.path() + "\\DANE\\";
        dataPath = dir.path() + "/DANE/";
        localPath = dir.path() + "/TEMP/";
        fl4.dataFolder = data;
        fl4.indexFolder = data;
        fl4.localFolder = dir.path() + "\\TEMP\\";
        QDir().mkpath(dataPath);
        fileOptions = FL4_NOBOX | FL4_QUIET;
        dbListReset();
        db4stateResetAll();
        z4rangeClear(0);
        for (dbHndl* h : {&hOsoby, &hDokument, &hKasa, &hMagazyny, &hNadplaty, &hRabaty, &hTowDok, &hTowHurt, &hTowMag,
                          &hTowKpl, &hTowPz, &hThTmp, &hFirmy})
            *h = 0;
        fm4resetForTests();
        fm4initFormats();
        z4initEngine();
        ASSERT_NE(dbEngine, nullptr);
    }
    void TearDown() override
    {
        fl4closeAll();
        code4initUndo(dbEngine);
        dbEngine = nullptr;
        ib7seam::disable();
        fm4resetForTests();
    }

    // Runs an open procedure in passes, as the start-up does.
    dbHndl openInPasses(const std::function<dbHndl()>& open, int* passes = nullptr)
    {
        for (int pass = 1; pass <= 5; ++pass) {
            if (dbHndl h = open()) {
                if (passes) *passes = pass;
                return h;
            }
            if (ends) return 0;
        }
        return 0;
    }

    // Appends one record: values by field name, numbers for N fields.
    void add(dbHndl h, std::initializer_list<std::pair<const char*, QString>> values, bool deleted = false)
    {
        DATA4* d = dbData(h);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d4appendStartVB(d, 0), 0);
        d4blank(d);
        for (const auto& [name, value] : values) {
            const int n = d4fieldNumber(d, name);
            ASSERT_GT(n, 0) << name;
            FIELD4* f = d4fieldJVB(d, n);
            if (f4type(f) == 'N')
                f4assignDouble(f, value.toDouble());
            else
                f4assign(f, cp1250::fromUnicode(value).constData());
        }
        if (deleted) d4delete(d);
        ASSERT_EQ(d4append(d), 0);
        ASSERT_EQ(d4flush(d), 0);
    }

    // The values of field `field` of every record in the order of tag `tag`.
    QStringList walk(dbHndl h, const char* tag, const char* field)
    {
        DATA4* d = dbData(h);
        QStringList out;
        TAG4* t = d4tag(d, tag);
        EXPECT_NE(t, nullptr) << tag;
        if (!t) return out;
        d4tagSelect(d, t);
        FIELD4* f = d4fieldJVB(d, d4fieldNumber(d, field));
        for (int r = d4top(d); r == 0 && !d4eof(d); r = d4skip(d, 1))
            out << cp1250::toUnicode(QByteArray(f4ptr(f), f4len(f))).trimmed();
        d4tagSelect(d, nullptr);
        return out;
    }

    // What the Perl XBase module reads of a table (fields) and its index file (tags):
    // "F|name|type|len|dec" per field, then "T|tag|key|filter" per tag.
    QStringList perlRead(const QString& table, const QString& index = QString())
    {
        static const char* script = R"PL(
use strict; use XBase; use XBase::Index;
my $t = XBase->new(name => $ARGV[0], ignorememo => 1) or die XBase->errstr;
my @n = $t->field_names; my @ty = $t->field_types; my @l = $t->field_lengths; my @d = $t->field_decimals;
for my $i (0 .. $#n) { print "F|$n[$i]|$ty[$i]|$l[$i]|$d[$i]\n"; }
if (@ARGV > 1) {
  my $x = XBase::Index->new($ARGV[1], 'type' => 'C') or die XBase::Index->errstr;
  for my $tag ($x->tags) {
    my $i = XBase::Index->new($ARGV[1], 'tag' => $tag, 'type' => 'C') or die XBase::Index->errstr;
    print "T|$tag|$i->{'key_string'}|$i->{'for_string'}\n";
  }
}
)PL";
        QProcess p;
        QStringList args{"-e", script, table};
        if (!index.isEmpty()) args << index;
        p.start("/usr/bin/perl", args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return cp1250::toUnicode(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // The lines the outside reader gives for a table: an index file keeps the first 10
    // characters of a tag name (the engine finds a tag by its full name all the same).
    static QStringList expectedLines(std::initializer_list<FieldRow> fields, std::initializer_list<TagRow> tags,
                                     int nameLength = 10)
    {
        QStringList f, t;
        for (const FieldRow& r : fields)
            f << QStringLiteral("F|%1|%2|%3|%4").arg(r.name).arg(QChar(r.type)).arg(r.len).arg(r.dec);
        for (const TagRow& r : tags)
            t << QStringLiteral("T|%1|%2|%3")
                     .arg(QString(r.name).toUpper().left(nameLength), QString::fromUtf8(r.key),
                          QString::fromUtf8(r.filter));
        t.sort();
        return f + t;
    }
    static QStringList sortedTags(QStringList lines)
    {
        QStringList f, t;
        for (const QString& l : lines) (l.startsWith("T|") ? t : f) << l;
        for (QString& l : t) l = l.section('|', 0, 0) + '|' + l.section('|', 1, 1).toUpper() + '|' + l.section('|', 2);
        t.sort();
        return f + t;
    }

    // The definition lists as the same lines (full tag names).
    static QStringList listLines(const dbFieldList& fields, const dbTagList& tags)
    {
        QStringList f, t;
        for (const dbFieldDef& x : fields)
            f << QStringLiteral("F|%1|%2|%3|%4").arg(x.name).arg(x.type).arg(x.len).arg(x.dec);
        for (const dbTagDef& x : tags) t << QStringLiteral("T|%1|%2|%3").arg(x.name.toUpper(), x.expression, x.filter);
        t.sort();
        return f + t;
    }

    // Creates a table through its open procedure in passes and checks its fields and
    // tags against the lists given, through the engine and through the Perl reader.
    void checkCreated(const QString& folderPath, const QString& file, const std::function<dbHndl()>& open,
                      std::initializer_list<FieldRow> fields, std::initializer_list<TagRow> tags,
                      const std::function<void()>& close)
    {
        SCOPED_TRACE(file.toStdString());
        const dbHndl h = openInPasses(open);
        ASSERT_NE(h, 0);
        // The tables of the data folder hide their deleted records.
        if (folderPath == dataPath) { EXPECT_NE(z4hideDeleted(h, -5), 0); }
        close();
        const QStringList read = sortedTags(perlRead(folderPath + file + ".DBF", folderPath + file.toUpper() + ".CDX"));
        EXPECT_EQ(read, expectedLines(fields, tags));
    }

    void writeDef(const QByteArray& text)
    {
        QFile f(dataPath + "Tow_Hurt.def");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cp1250::fromUnicode(QString::fromUtf8(text)));
    }
};

} // namespace schematest
