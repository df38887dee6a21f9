// Field access by field number on real tables: typed and text access by kind, day-number
// fields, counter fields, whole-record images, raw-byte memos to and from files, and the
// virtual fields served by the program through events 68 and 69.
#include "data/CB_Z4FLD.h"

#include "data/BQ_FMT.h"
#include "data/tests/z4_helper.h"
#include "platform/engine/c4.h"
#include "platform/forms/testing/formtester.h"
#include "ui/MV_IBOX.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

// Fields are addressed by their 1-based place in this list, as the numbers on the right show, so a
// new field belongs at the end. The widths and decimals fix the texts the tests expect: AMT is 12
// wide with 2 decimals, hence "     1234.57". The entry with the null name ends the list.
const FIELD4INFO kFields[] = {
    {"DAYN", 'C', 5, 0, 0}, // 1 day number
    {"CODE", 'C', 7, 0, 0}, // 2
    {"NAME", 'C', 20, 0, 0}, // 3
    {"AMT", 'N', 12, 2, 0}, // 4
    {"QTY", 'N', 10, 3, 0}, // 5
    {"DDATE", 'D', 8, 0, 0}, // 6
    {"NOTE", 'M', 10, 0, 0}, // 7
    {"BLOB", 'G', 10, 0, 0}, // 8
    {nullptr, 0, 0, 0, 0},
};

// Gives each test a new table FLD with one blank record, and collects what the field functions
// tell the outside: warnings in plain, program events in events.
class FieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because it resets program state; the message handler and the program are
        // registered after it.
        resetProgramForTests();
        setPlainMessageProc([this](const QString& m) { plain << m; });
        registerProgram(
            [this](std::int16_t& code, std::int16_t& source, std::int16_t& handle, std::int16_t& result) {
                (void)result;
                // The field number travels in evntI[2] and the text being written in evntS[0].
                // They are copied here because these shared slots hold the values of the current
                // event.
                events.push_back({code, source, handle, evntI[2], evntS[0]});
                // The answer to a virtual read goes back through evntS[1]. It includes the field
                // number, so a test can tell which field was asked for.
                if (code == EVNT_VFIELD_READ) evntS[1] = QStringLiteral("virtual %1").arg(evntI[2]);
            },
            [] {});
        h = t.create("FLD", kFields);
        // The blank record becomes record 1 and stays current, so tests can write fields without
        // positioning first.
        ASSERT_EQ(cb::d4appendBlank(dbData(h)), 0);
    }
    // The handler captures this fixture, so it has to be removed before the fixture is destroyed.
    void TearDown() override { setPlainMessageProc(nullptr); }

    // Reads the field through the engine, past the z4 conversions, so padding and zeros show as
    // they are stored.
    QString raw(int n) { return cb::f4ptr(dbFldPtr(h, n)); }
    // Changes the descriptor's kind and nothing in the table itself: a 'C' field stays 7 or 20
    // characters wide whatever kind it is given here.
    void setKind(int n, const char* kind) { dbFields[h][n].kind = QString::fromUtf8(kind); }

    struct Seen {
        int code, source, handle, field;
        QString text;
    };
    z4test::Tables t;
    dbHndl h = 0;
    QStringList plain;
    // Kept in the order of the calls; tests check entries by index.
    std::vector<Seen> events;
};

// A day-number field stores a count of days, not a date text: 20000101 is day 36526 counted from
// 30 December 1899, and fits the five characters of DAYN.
TEST_F(FieldTest, DayNumberFieldsHoldTheSerialDay)
{
    z4writeDate(QStringLiteral("20000101"), h, 1);
    EXPECT_EQ(raw(1), QStringLiteral("36526"));
    EXPECT_EQ(z4readDate(h, 1), QStringLiteral("20000101"));
    EXPECT_EQ(z4readDateText(h, 1), fm4dateText(u"20000101"));

    // No text, a date one digit short and plain letters all count as no date. They are stored as
    // day 00000, which reads back as an empty text and not as the first day of the count.
    for (const char* none : {"", "2000010", "abc"}) {
        z4writeDate(QString::fromLatin1(none), h, 1);
        EXPECT_EQ(raw(1), QStringLiteral("00000")) << none;
        EXPECT_EQ(z4readDate(h, 1), QString()) << none;
    }
    // The display form goes in and the day before 20000101 comes out, one less than 36526.
    z4writeDateText(fm4dateText(u"19991231"), h, 1);
    EXPECT_EQ(raw(1), QStringLiteral("36525"));
    EXPECT_TRUE(plain.isEmpty()) << plain.join('|').toStdString();
}

// A 'D' field keeps the eight digits themselves. z4writeText takes the display form and returns
// the field as it would now be shown, so a caller can put the result straight back on screen.
TEST_F(FieldTest, DateFieldsKeepTheStoredText)
{
    z4writeDate(QStringLiteral("20240229"), h, 6);
    EXPECT_EQ(z4readDate(h, 6), QStringLiteral("20240229"));
    EXPECT_EQ(z4writeText(fm4dateText(u"20231105"), h, 6), fm4dateText(u"20231105"));
    EXPECT_EQ(raw(6), QStringLiteral("20231105"));
    // Text that is no date clears the field; the 20231105 written before does not survive.
    EXPECT_EQ(z4writeText(QStringLiteral("not a date"), h, 6), QString());
    EXPECT_EQ(raw(6).trimmed(), QString());
}

// Zero padding makes numbers in a character field sort in numeric order: 42 in the 7 characters of
// CODE becomes 0000042.
TEST_F(FieldTest, LongsInCharacterFieldsAreZeroPadded)
{
    z4writeLong(42, h, 2);
    EXPECT_EQ(raw(2), QStringLiteral("0000042"));
    EXPECT_EQ(z4readLong(h, 2), 42);
    z4writeLong(-5, h, 2);
    // A negative number gets no zeros. It is right-aligned in the first six characters with a
    // blank after it, and still reads back as -5.
    EXPECT_EQ(raw(2), QStringLiteral("    -5 "));
    EXPECT_EQ(z4readLong(h, 2), -5);
    // Whole-number access is also accepted on a numeric field, so the warning list checked below
    // stays empty.
    z4writeLong(1234, h, 4);
    EXPECT_EQ(z4readLong(h, 4), 1234);
    EXPECT_TRUE(plain.isEmpty()) << plain.join('|').toStdString();
}

// Using a function of the wrong kind is reported but not refused: the text 12.5 in a 'C' field
// still reads as the number 12.5. The one message after both calls shows that the matching
// z4writeStr gave none.
TEST_F(FieldTest, TypedAccessOfAnotherKindWarnsAndGoesOn)
{
    z4writeStr(QStringLiteral("12.5"), h, 3);
    EXPECT_DOUBLE_EQ(z4readDouble(h, 3), 12.5);
    ASSERT_EQ(plain.size(), 1);
    // The message names the field's kind first and the kind the function expects second.
    EXPECT_EQ(plain[0], QStringLiteral("Użyta niepoprawna funkcja zapisu/odczytu. Typ pola :C   typ funkcji: N"));
    z4writeStr(QStringLiteral("x"), h, 4);
    EXPECT_EQ(plain.size(), 2);
}

// With the plain kind, z4writeText trims both ends before storing, z4readStr returns the trimmed
// text and z4readChars the full 20 characters. With kind "C0 " the leading blanks and the padding
// are part of the value, on writing as well as on reading.
TEST_F(FieldTest, CharacterTextsTrimmedOrKept)
{
    EXPECT_EQ(z4writeText(QStringLiteral("  Kowalski  "), h, 3), QStringLiteral("Kowalski"));
    EXPECT_EQ(raw(3), QStringLiteral("Kowalski").leftJustified(20));
    EXPECT_EQ(z4readStr(h, 3), QStringLiteral("Kowalski"));
    EXPECT_EQ(z4readChars(h, 3), QStringLiteral("Kowalski").leftJustified(20));
    setKind(3, "C0 ");
    // Four Polish letters and two blanks take six places, so 14 blanks of padding follow.
    EXPECT_EQ(z4writeText(QStringLiteral("  Żółw"), h, 3), QStringLiteral("  Żółw").leftJustified(20));
    EXPECT_EQ(z4readText(h, 3), QStringLiteral("  Żółw").leftJustified(20));
}

// The default replaces a text made of blanks, never a real one such as "inny", and the flag
// decides: once it is cleared, the default text still stands in the descriptor but blanks are
// stored as blanks.
TEST_F(FieldTest, BlankTextTakesTheNamedDefault)
{
    dbFields[h][3].flags = DBF_NAMED_DEFAULT;
    dbFields[h][3].defaultText = QStringLiteral("DOMYŚLNY");
    EXPECT_EQ(z4writeText(QStringLiteral("   "), h, 3), QStringLiteral("DOMYŚLNY"));
    EXPECT_EQ(z4writeText(QStringLiteral("inny"), h, 3), QStringLiteral("inny"));
    dbFields[h][3].flags = 0;
    EXPECT_EQ(z4writeText(QStringLiteral("   "), h, 3), QString());
}

// z4writeLong sets the value before the kind is changed. After that a text write returns an empty
// text and leaves 0000007 in place, while reading by text still works.
TEST_F(FieldTest, CounterFieldsAreNeverWrittenByText)
{
    z4writeLong(7, h, 2);
    setKind(2, "Cxx");
    EXPECT_EQ(z4writeText(QStringLiteral("9999999"), h, 2), QString());
    EXPECT_EQ(raw(2), QStringLiteral("0000007"));
    EXPECT_EQ(z4readText(h, 2), QStringLiteral("0000007"));
}

TEST_F(FieldTest, NumbersAreRoundedOnTheirDecimalDigits)
{
    struct Case {
        const char* kind;
        int field;
        const char* typed;
        const char* stored;
    };
    // The rows run in order on one record, and the refused "abc" row expects the 1234.50 left by
    // the row before it. The texts also cover the separators: in "1 234,565" the comma is the
    // decimal mark, in "1,234.5" it groups thousands because a point follows. "-0,004" rounds to
    // zero and must lose its minus sign.
    const Case cases[] = {
        {"N1 ", 4, "1 234,565", "     1234.57"}, {"N1 ", 4, "1.005", "        1.01"},
        {"N1 ", 4, "-0,004", "        0.00"},    {"N1 ", 4, "1,234.5", "     1234.50"},
        {"N1 ", 4, "abc", "     1234.50"}, // no number: refused, the field keeps its value
        {"N1 ", 5, "2,0005", "     2.001"},
    };
    forms::testing::app(); // the refusal's box
    // With the seam on, boxes are answered with the default IB7_OK, so the refusal does not wait
    // for a user.
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    for (const Case& c : cases) {
        setKind(c.field, c.kind);
        z4writeText(QString::fromUtf8(c.typed), h, c.field);
        EXPECT_EQ(raw(c.field), QString::fromLatin1(c.stored)) << c.typed;
    }
    z4writeDouble(1.005, h, 4);
    EXPECT_EQ(raw(4), QStringLiteral("        1.01"));
    z4writeDouble(2.675, h, 4);
    EXPECT_EQ(raw(4), QStringLiteral("        2.68"));
    ib7seam::disable();
}

// A numeric field that holds no number (the asterisks another program writes for a value
// too wide) reads as 0 on every road, whole numbers included, and is reported once per
// table, record and field; the engine is left with no error pending.
TEST_F(FieldTest, AStoredNumberThatIsNoNumberIsReportedOnEveryRead)
{
    forms::testing::app(); // the report's box
    ib7seam::enable();
    ib7seam::setDefault(IB7_OK);
    const QString title = QStringLiteral("Pole QTY rekordu 1 bazy FLD nie zawiera liczby.");
    // Both typed reads are tried, first as a whole number, then as a double.
    for (const bool whole : {true, false}) {
        // Forgets what has been reported. Without it the second round would find record 1, field 5
        // already reported and get no box.
        z4forgetUnreadable();
        ib7seam::clearBoxes();
        // Stores the asterisks through the engine, filling all 10 places of QTY.
        cb::f4assignNVB(dbFldPtr(h, 5), QStringLiteral("**********"), 10);
        EXPECT_EQ(whole ? double(z4readLong(h, 5)) : z4readDouble(h, 5), 0.0) << whole;
        ASSERT_EQ(ib7seam::boxes().size(), 1u) << whole;
        EXPECT_EQ(ib7seam::boxes()[0].title.trimmed(), title) << whole;
        EXPECT_EQ(cb::code4errorCode(cb::d4codeBase(dbData(h)), -5), 0) << whole;
        // Once per record and field.
        EXPECT_EQ(z4readLong(h, 5), 0);
        EXPECT_EQ(ib7seam::boxes().size(), 1u) << whole;
    }
    // A number still reads as itself, without a word.
    ib7seam::clearBoxes();
    // Replaces the asterisks in the same field, so the silence that follows is due to the value
    // and not to another field being read.
    z4writeLong(42, h, 5);
    EXPECT_EQ(z4readLong(h, 5), 42);
    EXPECT_TRUE(ib7seam::boxes().empty());
    ib7seam::disable();
}

// One stored value is shown through several kinds. "N1 " gives the bare number without the
// trailing zero of the stored -1234.50, "NŁ " the money form, and "NW ", "N  " and "P  " go
// through fm4number, the first with 3 as its second argument, the other two with 4.
TEST_F(FieldTest, NumberTextsByDisplayVariant)
{
    z4writeDouble(-1234.5, h, 4);
    setKind(4, "N1 ");
    EXPECT_EQ(z4readText(h, 4), QStringLiteral("-1234.5"));
    setKind(4, "NŁ ");
    EXPECT_EQ(z4readText(h, 4), fm4money(fmValue(-1234.5)));
    setKind(4, "NW ");
    EXPECT_EQ(z4readText(h, 4), fm4number(fmValue(-1234.5), 3));
    setKind(4, "N  ");
    EXPECT_EQ(z4readText(h, 4), fm4number(fmValue(-1234.5), 4));
    setKind(4, "P  ");
    EXPECT_EQ(z4readText(h, 4), fm4number(fmValue(-1234.5), 4));
    setKind(4, "NŁ ");
    // Text in the money form can be typed back: the grouping blank and the currency sign are
    // dropped and the comma becomes the decimal point.
    EXPECT_EQ(z4writeText(QStringLiteral("-1 234,56 zł"), h, 4), fm4money(fmValue(-1234.56)));
    EXPECT_EQ(raw(4), QStringLiteral("    -1234.56"));
}

// Line ends and the \a character count as blank here, so such a memo gets length 0 instead of a
// few invisible bytes. Once there is real text, its inner line ends and blanks are kept unchanged.
TEST_F(FieldTest, MemoTextsOfBlanksAreStoredEmpty)
{
    const QString blank = QStringLiteral("  \r\n\a \n");
    EXPECT_EQ(z4emptyIfBlank(blank), QString());
    EXPECT_EQ(z4writeText(blank, h, 7), QString());
    EXPECT_EQ(cb::f4memoLenVB(dbFldPtr(h, 7)), 0u);
    EXPECT_EQ(z4writeText(QStringLiteral("Uwaga:\r\n ważne"), h, 7), QStringLiteral("Uwaga:\r\n ważne"));
    EXPECT_EQ(z4readText(h, 7), QStringLiteral("Uwaga:\r\n ważne"));
}

// A field is virtual either by its number, as 61 and 75 in a table of eight fields, or by a kind
// starting with V, as field 3 here. Reads return the program's answer, writes hand it the text and
// return that text.
TEST_F(FieldTest, VirtualFieldsAskTheProgram)
{
    EXPECT_EQ(z4readText(h, 61), QStringLiteral("virtual 61"));
    setKind(3, "VC ");
    EXPECT_EQ(z4readText(h, 3), QStringLiteral("virtual 3"));
    EXPECT_EQ(z4writeText(QStringLiteral("abc"), h, 3), QStringLiteral("abc"));
    EXPECT_EQ(z4writeText(QStringLiteral("xyz"), h, 75), QStringLiteral("xyz"));
    // Two reads and two writes, one event for each call: the indexes below follow that order, so
    // events[2] is the write to field 3.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].code, EVNT_VFIELD_READ);
    EXPECT_EQ(events[0].field, 61);
    EXPECT_EQ(events[0].handle, h);
    EXPECT_EQ(events[0].source, 0);
    EXPECT_EQ(events[2].code, EVNT_VFIELD_WRITE);
    EXPECT_EQ(events[2].text, QStringLiteral("abc"));
    EXPECT_EQ(events[3].field, 75);
    // The write went to the program; the real NAME field under the virtual kind is still blank.
    EXPECT_EQ(raw(3).trimmed(), QString());

    // Field 61 is virtual whatever the table, even without one.
    events.clear();
    EXPECT_EQ(z4readText(0, 61), QStringLiteral("virtual 61"));
    EXPECT_EQ(z4readText(5, 61), QStringLiteral("virtual 61"));
    EXPECT_EQ(events.size(), 2u);
}

// The table has eight fields, so descriptor 20 has a kind but no field behind it. Text access
// shows this as ERROR!, typed reading returns an empty text.
TEST_F(FieldTest, DescriptorWithoutFieldReadsAsError)
{
    dbFields[h][20].kind = QStringLiteral("C  ");
    EXPECT_EQ(z4readText(h, 20), QStringLiteral("ERROR!"));
    EXPECT_EQ(z4writeText(QStringLiteral("a"), h, 20), QStringLiteral("ERROR!"));
    EXPECT_EQ(z4readStr(h, 20), QString());
}

// The image has one character per byte of the record, the deletion mark in front included, so its
// size equals the record width. Handle 0 gives an empty image.
TEST_F(FieldTest, WholeRecordImageRestoresTheRecord)
{
    z4writeStr(QStringLiteral("Łódź"), h, 3);
    z4writeLong(42, h, 2);
    cb::d4flush(dbData(h));
    const QString image = z4readRecord(h);
    EXPECT_EQ(image.size(), cb::d4recWidth_v(dbData(h)));
    EXPECT_EQ(z4readRecord(0), QString());

    z4writeStr(QStringLiteral("Kraków"), h, 3);
    z4writeLong(7, h, 2);
    cb::d4flush(dbData(h));
    z4writeRecord(image, h);
    // Writing an image changes the record in memory and marks it changed; the flush and the
    // refresh after it show that it also reached the file.
    EXPECT_NE(cb::d4changedVB(dbData(h), -1), 0);
    cb::d4flush(dbData(h));
    cb::d4refreshRecord(dbData(h));
    EXPECT_EQ(z4readStr(h, 3), QStringLiteral("Łódź"));
    EXPECT_EQ(z4readLong(h, 2), 42);

    // A short image is padded with blanks.
    z4writeRecord(QStringLiteral(" 36526"), h);
    // The first character of the image is the deletion mark, so the day number 36526 starts at the
    // second one and lands in DAYN. NAME lies beyond the end of the short image and becomes blank.
    EXPECT_EQ(z4readDate(h, 1), QStringLiteral("20000101"));
    EXPECT_EQ(z4readStr(h, 3), QString());
}

// 70000 bytes are more than a 16-bit length can hold. The zero bytes at both ends would be lost by
// code that stops at a zero or trims the end, and the fixed seed gives the same data on each run.
TEST_F(FieldTest, BinaryMemoGoesToAFileAndBackUnchanged)
{
    QByteArray data(70000, Qt::Uninitialized);
    QRandomGenerator rng(13);
    for (char& c : data) c = static_cast<char>(rng.bounded(256));
    data[0] = 0;
    data[69999] = 0;
    const QString in = t.folder() + "/in.bin";
    const QString out = t.folder() + "/out.bin";
    {
        // The inner block closes the file, so its contents are on disk before z4fileToMemo reads
        // it.
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    EXPECT_EQ(z4fileToMemo(in, h, 8), 0);
    // Raw bytes are not shown as text; a non-empty memo of this kind reads as a fixed phrase.
    EXPECT_EQ(z4readText(h, 8), QStringLiteral("(any data)"));
    // Writes the record and reads it again, so the export below takes the memo from the table and
    // not from what was just assigned.
    cb::d4flush(dbData(h));
    cb::d4refreshRecord(dbData(h));

    EXPECT_EQ(z4memoToFile(h, 8, out), 0);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), data);
}

TEST_F(FieldTest, MemoFilePairEdges)
{
    const QString out = t.folder() + "/out.bin";
    {
        // An older file stands at the target path, so the test sees that exporting an empty memo
        // removes it. Otherwise a caller could take the old contents for the memo.
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // An empty memo leaves no file.
    EXPECT_EQ(z4memoToFile(h, 8, out), 5);
    EXPECT_FALSE(QFileInfo::exists(out));

    const QString in = t.folder() + "/in.bin";
    {
        QFile f(in);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The length is given because the data start with a zero byte, where a constructor without
        // it would stop.
        f.write(QByteArray("\x00\x01zawartość", 12));
    }
    ASSERT_EQ(z4fileToMemo(in, h, 8), 0);
    // A missing or unreadable file leaves the memo as it was.
    EXPECT_EQ(z4fileToMemo(t.folder() + "/missing.bin", h, 8), -1);
    // A folder can't be read as a file; like the missing path it returns -1, and the 12 bytes
    // loaded before remain.
    EXPECT_EQ(z4fileToMemo(t.folder(), h, 8), -1);
    EXPECT_EQ(cb::f4memoLenVB(dbFldPtr(h, 8)), 12u);
    // A file that cannot be written is an error.
    EXPECT_EQ(z4memoToFile(h, 8, t.folder() + "/no/such/folder.bin"), -1);

    // Kind mismatch: text memo and character field.
    EXPECT_EQ(z4memoToFile(h, 7, out), -1);
    // The wrong kind gives -1 when exporting but 0 when importing; the character field stays
    // empty, and each of the two calls adds one message to plain.
    EXPECT_EQ(z4fileToMemo(in, h, 3), 0);
    EXPECT_EQ(z4readStr(h, 3), QString());
    EXPECT_EQ(plain.size(), 2);

    // An empty path or an empty file clears it.
    EXPECT_EQ(z4fileToMemo(QString(), h, 8), 0);
    EXPECT_EQ(cb::f4memoLenVB(dbFldPtr(h, 8)), 0u);
    EXPECT_EQ(z4readText(h, 8), QString());
}

} // namespace
