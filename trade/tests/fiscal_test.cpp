// The fiscal printers: the drivers' texts and numbers, both drivers against their printer
// simulators (real processes on pseudo-terminals, faults on demand), and the receipt rule
// over the document tables with a second workstation holding the record.

#include "trade/DF301.h"
#include "trade/DOK_FISKAL.h"
#include "trade/FP600.h"
#include "trade/dokfields.h"

#include "fiscal_sim.h"
#include "trade_fixture.h"

#include "data/T3_DEF.h"
#include "platform/forms/controls.h"
#include "platform/forms/screen.h"
#include "platform/text/ini.h"

#include <QElapsedTimer>
#include <QTimer>

#include <memory>

namespace {

using fiscaltest::Sim;
using testsupport::PeerProcess;

// The text must be a number Money accepts, since the parsed optional is dereferenced without a
// check.
Money m(const char* t) { return *Money::fromText(QString::fromLatin1(t)); }

// The recorded boxes keep their message in title, so these are the texts the user would have read,
// oldest first, since the last clearBoxes.
QStringList boxTitles()
{
    QStringList t;
    for (const ib7seam::Box& b : ib7seam::boxes()) t << b.title;
    return t;
}

// Compares whole texts: a message with a number in front or a second line after CRLF has to be
// given in full. Use filter on boxTitles() to look for a part.
bool shown(const QString& title) { return boxTitles().contains(title); }

// Fixture for the tests that need VAT rates, an ini file or a printer. Each test gets its own
// Solvshell.ini in the temporary folder, and COM1 in that file leads the drivers to a simulator's
// pseudo-terminal. Boxes are answered OK unless a test sets another answer.
class Fiscal : public tradetest::TradeFixture {
protected:
    void SetUp() override
    {
        TradeFixture::SetUp();
        ib7seam::setDefault(IB7_OK);
        fis__ResetForTests();
        // The expected prices in the tests rest on these slots. A net 2.00 in slot 2 is 2.44
        // gross, 10.00 in slot 1 is 10.70, and slot 3 adds nothing but prints another letter than
        // slot 4, although both rates are 0.
        for (auto [slot, name, rate] : {std::tuple{1, "7%", "7"}, {2, "22%", "22"}, {3, "(zw)", "0"}, {4, "0%", "0"}})
            vat4SetRate(std::int16_t(slot), QString::fromLatin1(name), m(rate), slot == 2);
        ini_ = dir.path() + QStringLiteral("/Solvshell.ini");
        fl4.iniPath = ini_;
    }
    void TearDown() override
    {
        // The driver state goes first, while the base fixture is still up, in the reverse order of
        // SetUp.
        fis__ResetForTests();
        TradeFixture::TearDown();
    }
    // The simulator on COM1, its driver selected and ready.
    void attach(Sim& sim, std::int16_t device)
    {
        // The port name has to be in the ini before the port is tested, because the drivers find
        // the device behind COM1 there. Whatever the readiness test sent or showed is then
        // cleared, so a test can compare the complete list of commands with its own.
        ini::writeString(ini_, QStringLiteral("Solvanta"), QStringLiteral("COM1"), sim.slave());
        fis__SetDevice(device);
        ASSERT_TRUE(fis__TestPort(1));
        sim.clear();
        ib7seam::clearBoxes();
    }
    // A receipt whose total agrees with its lines. 1.5 x 2.44 = 3.66, 0.25 x 10.70 = 2.675 rounded
    // to 2.68, and 2 x 0.51 = 1.02 (0.50 and the grosz from flag "1") add up to 7.36. The 5%
    // discount is already inside the prices: it is printed as a text and not subtracted. Changing
    // any line means changing gross and the expected commands of both drivers.
    static FisReceipt receipt()
    {
        FisReceipt r;
        r.operatorName = QStringLiteral("Jan Kowalski");
        r.number = QStringLiteral("PA 12/2026");
        r.discount = m("5");
        r.gross = m("7.36");
        r.lines = {{1, QStringLiteral("Mąka żółta"), QStringLiteral("kg"), m("1.5"), 2, m("2.00"), QStringLiteral("0")},
                   {2, QStringLiteral("Łódź"), QStringLiteral("szt"), m("0.25"), 1, m("10.00"), QStringLiteral("0")},
                   {3, QStringLiteral("Sok"), QStringLiteral("l"), m("2"), 3, m("0.50"), QStringLiteral("1")}};
        return r;
    }
    QString ini_;
};

// --- Texts and numbers --------------------------------------------------------------------

TEST(FiscalTexts, PolishLettersGoInTheCodePageOfEachPrinter)
{
    EXPECT_EQ(fis__ToMazovia(QStringLiteral("żółć")), QByteArray("\xa7\xa2\x92\x8d"));
    EXPECT_EQ(fis__ToCp852(QStringLiteral("żółć")), QByteArray("\xbe\xa2\x88\x86"));
    // Each of the 18 letters must become exactly one byte, because names are padded and cut by
    // byte count later on.
    const QString all = QStringLiteral("ąĄćĆęĘłŁńŃóÓśŚźŹżŻ");
    EXPECT_EQ(fis__ToMazovia(all),
              QByteArray("\x86\x8f\x8d\x95\x91\x90\x92\x9c\xa4\xa5\xa2\xa3\x9e\x98\xa6\xa0\xa7\xa1"));
    EXPECT_EQ(fis__ToCp852(all),
              QByteArray("\xa5\xa4\x86\x8f\xa9\xa8\x88\x9d\xe4\xe3\xa2\xe0\x98\x97\xab\x8d\xbe\xbd"));
    // Plain ASCII passes through unchanged in both code pages, which keeps digits and separators
    // intact.
    EXPECT_EQ(fis__ToMazovia(QStringLiteral("Az 09.,;/%")), QByteArray("Az 09.,;/%"));
    EXPECT_EQ(fis__ToCp852(QStringLiteral("Az 09.,;/%")), QByteArray("Az 09.,;/%"));
}

TEST(FiscalTexts, DfFramesAmountsAndLetters)
{
    // The expected values agree with an XOR of all bytes started from FF, written as two
    // upper-case hex digits. For "0#r": 30 ^ 23 ^ 72 = 61, and FF ^ 61 = 9E. The next line makes
    // sure that a leading zero is kept.
    EXPECT_EQ(df3__Checksum("0#r"), QByteArray("9E"));
    EXPECT_EQ(df3__Checksum(QByteArray(1, char(0xF0))), QByteArray("0F"));
    // The second argument chooses the wrapping: 1 puts the checksum before the closing ESC \, 0
    // leaves the checksum out, and 100 gives the bytes back with no frame at all, as the single
    // CAN byte needs.
    EXPECT_EQ(df3__Frame("0#r", 1), QByteArray("\x1bP0#r9E\x1b\\"));
    EXPECT_EQ(df3__Frame("0#n", 0), QByteArray("\x1bP0#n\x1b\\"));
    EXPECT_EQ(df3__Frame("\x18", 100), QByteArray("\x18"));
    // Two ways to write one number. withDecimals has at least two decimals and keeps further ones,
    // so 1.234 is not rounded; bare drops trailing zeros and the zero before the point, so 0.5
    // becomes .5, while a plain 0 stays 0.
    struct Case {
        const char* amount;
        const char* withDecimals;
        const char* bare;
    } cases[] = {{"0.5", "0.50", ".5"},   {"12", "12.00", "12"},       {"12.5", "12.50", "12.5"},
                 {"0.25", "0.25", ".25"}, {"1.234", "1.234", "1.234"}, {"0", "0.00", "0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(df3__AmountText(m(c.amount)), QByteArray(c.withDecimals)) << c.amount;
        EXPECT_EQ(df3__BareText(m(c.amount)), QByteArray(c.bare)) << c.amount;
    }
    // Slots from 51 on share the letter of the slot 50 below them, and a slot without a rate gives
    // a space instead of an error.
    const std::pair<int, const char*> letters[]
        = {{1, "B"}, {2, "A"}, {3, "Z"}, {4, "C"}, {51, "B"}, {53, "Z"}, {54, "C"}, {5, " "}, {0, " "}};
    for (auto [slot, letter] : letters) {
        EXPECT_EQ(df3__VatLetter(slot), QString::fromLatin1(letter)) << slot;
        // The two printers differ in slot 3 alone: Z on the DF-301, E on the FP-600. The remainder
        // by 50 covers 53 as well.
        EXPECT_EQ(fp6__VatLetter(slot), QString::fromLatin1(slot % 50 == 3 ? "E" : letter)) << slot;
    }
    EXPECT_EQ(df3__EnqText(0x6C),
              QStringLiteral("Drukarka jest w trybie FISKALNYM.\r\nOstatni rozkaz został wykonany "
                             "poprawnie.\r\nDrukarka NIE jest w trybie transakcji.\r\nOstatnia "
                             "transakcja nie została sfinalizowana."));
}

TEST(FiscalTexts, DfRepliesAreReadOrRefused)
{
    struct Case {
        QByteArray bytes;
        int code;
        QByteArray text;
    } cases[] = {
        {"\x1bP1#E12\x1b\\", 0, "1#E12"}, {"xx\x1bP0#X\x1b\\rest", 0, "0#X"},
        {"\x1bP1#E12\x1b", -44, ""},      {"\x1bP1#E12\x1bZ", -45, ""},
        {"no escape", -44, ""},           {"", -44, ""},
    };
    for (const Case& c : cases) {
        QByteArray text;
        int used = 0;
        EXPECT_EQ(df3__ParseAnswer(c.bytes, text, used), c.code) << c.bytes.toStdString();
        EXPECT_EQ(text, c.text);
    }
    // The error letter is taken in either case. "1#E" without digits reads as 0, which is not the
    // same as a reply of another kind, refused with -45.
    const std::pair<const char*, int> errors[] = {{"1#E12", 12}, {"1#e7", 7}, {"1#E", 0}, {"0#E12", -45}, {"", -45}};
    for (auto [text, code] : errors) EXPECT_EQ(df3__ParseLastError(text), code) << text;

    FisStatusDF st;
    // Semicolons part the fields and slashes part the values within a group. The group 23/8/5/0/42
    // starts with the rates, so ptu[1] is 8, and ends with the receipt count; the last group
    // starts with the totals and ends with the cash and the unique number.
    ASSERT_TRUE(df3__ParseStatus("0#X0;1;0;1;1;3;26;12;17;23/8/5/0/42;100.50/0/0/0/0/12.30/ABC12345678;", st));
    EXPECT_EQ(st.fiscal, 1);
    EXPECT_EQ(st.ramResets, 3);
    EXPECT_EQ(st.day, 17);
    EXPECT_EQ(st.ptu[1], m("8"));
    EXPECT_EQ(st.receipts, 42);
    EXPECT_EQ(st.totals[0], m("100.5"));
    EXPECT_EQ(st.cash, m("12.3"));
    EXPECT_EQ(st.unique, QStringLiteral("ABC12345678"));
    const QStringList lines = df3__StatusText(st).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], QStringLiteral("Ostatni rozkaz został wykonany poprawnie."));
    EXPECT_EQ(lines[6], QStringLiteral("Data ostatniego zapisu: 26-12-17."));
    EXPECT_EQ(lines[11], QStringLiteral("Numer unikatowy: ABC12345678."));
    // Refused in turn: another reply letter, too few fields, a letter where a number belongs, and
    // no reply letter at all.
    for (const char* bad : {"0#C1;2;3", "0#X1;2;3;", "0#Xa;1;0;1;1;3;26;12;17;23/8/5/0/42;1/0/0/0/0/1/U;", "0#"})
        EXPECT_FALSE(df3__ParseStatus(bad, st)) << bad;

    // The five fields become yyyyMMddHHmm, with one-digit values padded: 9 and 5 give 0905. The
    // century is worked out from the two-digit year, so 26 is 2026 and 98 is 1998.
    EXPECT_EQ(df3__ParseClock("0#C26;12;18;9;5;"), QStringLiteral("202612180905"));
    EXPECT_EQ(df3__ParseClock("0#c98;1;2;3;4;"), QStringLiteral("199801020304"));
    // A wrong letter, a missing field, a non-digit and a three-digit year all give an empty
    // string, which is how callers learn of a bad reply.
    for (const char* bad : {"0#X26;12;18;9;5;", "0#C26;12;18;9;", "0#C2a;12;18;9;5;", "0#C261;12;18;9;5;"})
        EXPECT_TRUE(df3__ParseClock(bad).isEmpty()) << bad;
}

TEST(FiscalTexts, FpNumbersNamesAndStatusTexts)
{
    // 12.34 is 1234 grosze, hex 04D2, sent lowest byte first. The length 4 is given explicitly
    // because the zero bytes would otherwise end the literal after two bytes.
    EXPECT_EQ(fp6__Long4(fp6__Grosze(m("12.34"))), QByteArray("\xd2\x04\x00\x00", 4));
    EXPECT_EQ(fp6__Long4(-1), QByteArray("\xff\xff\xff\xff"));
    // A quantity travels as a whole number and its count of decimals, three at the most: 0.125 is
    // 125 with 3. With a fourth decimal the quantity is rounded to a whole number instead, so
    // 1.2345 becomes 1 and 2.5001 becomes 3.
    const std::tuple<const char*, std::int32_t, int> qty[]
        = {{"1.5", 15, 1}, {"2", 2, 0}, {"0.125", 125, 3}, {"0.25", 25, 2}, {"1.2345", 1, 0}, {"2.5001", 3, 0}};
    for (auto [q, n, d] : qty) EXPECT_EQ(fp6__QtyScaled(m(q)), std::make_pair(n, d)) << q;
    // In these names the unaccented letters and the dots together make 11: "Sruba" has five and
    // gets six dots, "Abcdefghijk" gets none.
    EXPECT_EQ(fp6__PadName(QStringLiteral("Sruba")), QByteArray("Sruba......").leftJustified(28, ' '));
    EXPECT_EQ(fp6__PadName(QStringLiteral("Abcdefghijk")), QByteArray("Abcdefghijk").leftJustified(28, ' '));
    // Polish letters do not count towards the 11. Only the w of "Żółw" does, so ten dots follow
    // and the text before the spaces is 14 bytes long.
    EXPECT_EQ(fp6__PadName(QStringLiteral("Żółw")), QByteArray("\xbd\xa2\x88w..........").leftJustified(28, ' '));
    // A name over 28 bytes is cut, here right after "w ", so the field length never changes.
    EXPECT_EQ(fp6__PadName(QStringLiteral("Bardzo długa nazwa towaru w sklepie")),
              QByteArray("Bardzo d\x88uga nazwa towaru w "));
    // Each bit that has a text adds a line, and each line begins with CRLF, the first one too.
    // Bits without a text add nothing, so group 0 with F0 comes out empty.
    EXPECT_EQ(
        fp6__StatusText(2, 0x03),
        QStringLiteral("\r\nW buforze drukowania są znaki do wydrukowania\r\nBrak papieru (świeci się PAPER OUT)"));
    EXPECT_EQ(fp6__StatusText(0, 0xF0), QString());
    EXPECT_EQ(fp6__StatusText(3, 0x80), QStringLiteral("\r\nBrak komunikacji z kontrolerem drukarki"));
    EXPECT_EQ(fp6__ErrorText(-256), QStringLiteral("Błędna odpowiedź drukarki na rozkaz"));
    // A number without a text of its own falls back to the general message, so the user is shown
    // something for any printer error listed nowhere.
    EXPECT_EQ(fp6__ErrorText(-7), QStringLiteral("Błąd niestandardowy."));
}

TEST_F(Fiscal, GrossPricesTakeTheirGroszFromTheLineFlags)
{
    // The results fit a flag read as one hex digit: its lowest bit adds a grosz to 2.44, the next
    // one takes a grosz off, and adding wins when both are set, as in "3". "A" is binary 1010, so
    // it subtracts; an empty flag or a "G", which is no hex digit, leaves the price alone.
    const std::pair<const char*, const char*> flags[]
        = {{"0", "2.44"}, {"1", "2.45"}, {"2", "2.43"}, {"3", "2.45"}, {"", "2.44"}, {"G", "2.44"}, {"A", "2.43"}};
    for (auto [f, price] : flags) {
        const FisLine l{1, QString(), QString(), m("1"), 2, m("2.00"), QString::fromLatin1(f)};
        EXPECT_EQ(fis__GrossPrice(l), m(price)) << f;
    }
}

// --- The DF-301 driver against its simulator --------------------------------------------------

TEST_F(Fiscal, DfReceiptGoesAsHeaderLinesAndEnd)
{
    Sim sim(DF301_SIM, dir.path());
    attach(sim, 1);
    EXPECT_TRUE(df3__PrintParagon(receipt(), 3, m("10")));
    // The digit after "0;" counts the header lines. Each item carries its quantity in the bare
    // form, then VAT letter, gross price and amount, and the end command holds paid and total. The
    // final "receipt 7.36" is the simulator's own note that it completed a receipt.
    EXPECT_EQ(sim.commands(),
              QStringList({"0;3$hWystawił: Jan Kowalski|Numer sys.: PA 12/2026|W ceny wliczony rabat 5%|",
                           "1$lMąka żółta|1.5|A/2.44/3.66/", "2$lŁódź|.25|B/10.70/2.68/", "3$lSok|2|Z/0.51/1.02/",
                           "1;0$e01A|10/7.36/", "receipt 7.36"}));
    EXPECT_TRUE(ib7seam::boxes().empty()) << boxTitles().join(" / ").toStdString();

    // Paid less than the total: 0; no discount: two header lines; a total that differs
    // from the document's is printed and then pointed out.
    FisReceipt r = receipt();
    r.discount = Money();
    // The lines still add up to 7.36. That sum is what goes to the printer, not the document's
    // 7.00, and the paid 5 is judged against it.
    r.gross = m("7.00");
    sim.clear();
    EXPECT_TRUE(df3__PrintParagon(r, 0, m("5")));
    const QStringList sent = sim.commands();
    EXPECT_EQ(sent.first(), QStringLiteral("0;2$hWystawił: Jan Kowalski|Numer sys.: PA 12/2026|"));
    EXPECT_TRUE(sent.contains(QStringLiteral("1;0$e01A|0/7.36/"))) << sent.join(" / ").toStdString();
    EXPECT_TRUE(shown(QStringLiteral("Uwaga. Program wykrył niezgodność w sumie dokumentu. Proszę sprawdzić poprawność "
                                     "wydruku i dokumentu w komputerze.")));
    // The paid amount as its bare shortest text, as the quantities.
    sim.clear();
    EXPECT_TRUE(df3__PrintParagon(receipt(), 3, m("12.50")));
    EXPECT_TRUE(sim.commands().contains(QStringLiteral("1;0$e01A|12.5/7.36/")))
        << sim.commands().join(" / ").toStdString();
}

// Every command but ENQ and "0#n" is followed by the status check; a failed one by the
// printer's error number.
TEST_F(Fiscal, DfChecksEveryCommandThroughTheStatusByte)
{
    Sim sim(DF301_SIM, dir.path());
    attach(sim, 1);
    EXPECT_EQ(df3__OpenDrawer(), 0);
    // ENQ is asked for explicitly here, because the check after each command is the very thing
    // under test.
    EXPECT_EQ(sim.commands(true), QStringList({"1$d", "ENQ"}));
    sim.clear();
    sim.control(QStringLiteral("fail $d 31"));
    EXPECT_EQ(df3__OpenDrawer(), 31);
    // The status byte only tells that the command failed. The number 31 is fetched with "0#n",
    // which is not followed by a check of its own; "error 31 1$d" is the simulator's record of the
    // refusal.
    EXPECT_EQ(sim.commands(true), QStringList({"1$d", "error 31 1$d", "ENQ", "0#n"}));
    sim.clear();
    // Unusable answers to ENQ make the driver ask again: three of them cost three more ENQ and the
    // command still succeeds. Ten are more than it puts up with, and it gives up with -45.
    sim.control(QStringLiteral("stray 3"));
    EXPECT_EQ(df3__OpenDrawer(), 0);
    EXPECT_EQ(sim.commands(true), QStringList({"1$d", "ENQ", "ENQ", "ENQ", "ENQ"}));
    sim.control(QStringLiteral("stray 10"));
    EXPECT_EQ(df3__OpenDrawer(), -45);
    sim.control(QStringLiteral("fail $d 5"));
    // The reply that should bring error number 5 is now badly closed, so the caller gets the
    // format error instead of the printer's number.
    sim.control(QStringLiteral("noslash"));
    EXPECT_EQ(df3__OpenDrawer(), -45);
    EXPECT_EQ(boxTitles().filter(QStringLiteral("GetAnswer:")).size(), 2);

    // The full status and the clock are read as replies.
    sim.clear();
    // The reply lands in the global fisStatusDF, which the next two checks read.
    ASSERT_EQ(df3__ReadStatus(), 0);
    EXPECT_EQ(fisStatusDF.fiscal, 1);
    EXPECT_EQ(fisStatusDF.unique, QStringLiteral("ABC12345678"));
    QString clock;
    EXPECT_TRUE(fis__Clock(clock));
    EXPECT_EQ(clock, QStringLiteral("202612181030"));
    // Queries that bring their own reply are not followed by ENQ.
    EXPECT_EQ(sim.commands(true), QStringList({"0#s", "0#c"}));
    // Eleven digits instead of twelve are turned down with -42 before anything is sent, as the
    // unchanged command list shows.
    EXPECT_EQ(df3__SetClock(QStringLiteral("20261218103")), -42);
    EXPECT_EQ(sim.commands(true), QStringList({"0#s", "0#c"}));
    EXPECT_EQ(df3__SetClock(QStringLiteral("202612181145")), 0);
    // Past the two commands already seen, setting the clock first reads it with "0#c" and then
    // sends the five values in front of "0$c", checked by ENQ like any other command.
    EXPECT_EQ(sim.commands(true).mid(2), QStringList({"0#c", "26;12;18;11;45;0$c", "ENQ"}));
}

// A receipt that fails on the way: the failure is shown, the receipt cancelled (CAN, and
// "0$e" once the printer took it), and the printer is not left with a receipt.
TEST_F(Fiscal, DfFailuresInsideAReceiptCancelIt)
{
    // One fault per step of a receipt. The box names the step that failed, so a refused header
    // must read TransBegin and a refused item TransLine. box is null where the fault is one the
    // driver has to get over: four stray answers or a slow printer.
    struct Case {
        const char* fault;
        const char* box;
        bool printed;
    } cases[] = {
        {"fail $h 3", "TransBegin: 3\r\nBłąd niestandardowy.", false},
        {"fail $l 17", "TransLine: 17\r\nBłąd niestandardowy.", false},
        {"fail $e 9", "TransEnd: 9\r\nBłąd niestandardowy.", false},
        {"stray 10", "TransBegin: -45\r\nBłąd odpowiedzi drukarki, np. błąd w formacie.", false},
        {"stray 4", nullptr, true},
        {"slow 300", nullptr, true},
    };
    Sim sim(DF301_SIM, dir.path());
    attach(sim, 1);
    for (const Case& c : cases) {
        // Lifts the fault of the case before; the record and the boxes are emptied before the new
        // fault is set, so nothing is carried over between cases.
        sim.control(QStringLiteral("talk"));
        sim.clear();
        ib7seam::clearBoxes();
        sim.control(QString::fromLatin1(c.fault));
        EXPECT_EQ(df3__PrintParagon(receipt(), 0, Money()), c.printed) << c.fault;
        const QStringList sent = sim.commands();
        EXPECT_EQ(sent.contains(QStringLiteral("receipt 7.36")), c.printed) << c.fault;
        if (!c.printed) {
            EXPECT_TRUE(shown(QString::fromUtf8(c.box))) << c.fault << " " << boxTitles().join(" / ").toStdString();
            EXPECT_TRUE(
                shown(QStringLiteral("Problem z drukarką, do drukarki wyłana została komenda anulowania paragonu.")));
            EXPECT_TRUE(sent.contains(QStringLiteral("CAN"))) << c.fault;
            // With ten stray answers the header itself fails, so a closing "0$e" is not demanded
            // there; the CAN checked above still is.
            if (QByteArray(c.fault) != "stray 10") { EXPECT_EQ(sent.last(), QStringLiteral("0$e")) << c.fault; }
        }
    }
}

TEST_F(Fiscal, DfCableCutMidReceiptIsShownAndThePrinterServesAgainLater)
{
    Sim sim(DF301_SIM, dir.path());
    attach(sim, 1);
    sim.control(QStringLiteral("cut 4")); // the header and the first line get through, with their checks
    EXPECT_FALSE(df3__PrintParagon(receipt(), 0, Money()));
    EXPECT_TRUE(shown(QStringLiteral("TransLine: -44\r\nBłąd czasu oczekiwania na odpowiedź drukarki.")))
        << boxTitles().join(" / ").toStdString();
    EXPECT_TRUE(shown(QStringLiteral("Problem z drukarką, do drukarki wyłana została komenda anulowania paragonu.")));
    EXPECT_FALSE(sim.commands().contains(QStringLiteral("receipt 7.36")));
    // The cable back: the readiness test passes and a new receipt prints.
    sim.control(QStringLiteral("talk"));
    EXPECT_TRUE(fis__TestPort(1));
    // The header got through before the cable was cut, so the printer is told to drop that receipt
    // before a new one is begun.
    df3__Special(QStringLiteral("TRANSCANCEL"));
    EXPECT_TRUE(df3__PrintParagon(receipt(), 0, Money()));
}

TEST_F(Fiscal, SilentOrMissingPortsAreNotReady)
{
    {
        // attach cannot be used here, since it requires the port to be ready. The ini entry and
        // the device are set by hand for that reason.
        Sim sim(DF301_SIM, dir.path());
        sim.control(QStringLiteral("silent"));
        ini::writeString(ini_, QStringLiteral("Solvanta"), QStringLiteral("COM1"), sim.slave());
        fis__SetDevice(1);
        EXPECT_FALSE(fis__TestPort(1));
        // A port that opens but stays silent is reported by the return value alone. The missing
        // device further down is different: there opening fails and a box gives the system's
        // error.
        EXPECT_TRUE(ib7seam::boxes().empty()) << boxTitles().join(" / ").toStdString();
    }
    {
        // The first simulator has ended with its block, so the two never share the record file at
        // the same time.
        Sim sim(FP600_SIM, dir.path());
        sim.control(QStringLiteral("silent"));
        ini::writeString(ini_, QStringLiteral("Solvanta"), QStringLiteral("COM1"), sim.slave());
        fis__SetDevice(2);
        EXPECT_FALSE(fis__TestPort(1));
    }
    for (std::int16_t device : {1, 2}) {
        ib7seam::clearBoxes();
        ini::writeString(ini_, QStringLiteral("Solvanta"), QStringLiteral("COM1"), dir.path() + "/nothing/tty");
        fis__SetDevice(device);
        EXPECT_FALSE(fis__TestPort(1));
        ASSERT_FALSE(ib7seam::boxes().empty());
        EXPECT_EQ(ib7seam::boxes().front().title,
                  QStringLiteral("Błąd otwarcia portu COM1 do komunikacji z urządzeniem fiskalnym. (Err=2, No such "
                                 "file or directory)"));
        // 0 means closed; an open port is reported as -1.
        EXPECT_EQ(fis__IsOpen(), 0);
    }
}

// --- The FP-600 driver against its simulator --------------------------------------------------

TEST_F(Fiscal, FpReceiptGoesLineByLineWithItsTotalChecked)
{
    Sim sim(FP600_SIM, dir.path());
    attach(sim, 2);
    EXPECT_TRUE(fp6__PrintParagon(receipt(), 3, m("10")));
    // Amounts go in grosze and quantities as number and decimals: 1.5 kg at 2.44 is 15|1, 244 and
    // 366. Names are padded to 28 and units to 4 characters. The sum 736 is sent ahead of the
    // texts, and status 2 is asked once more after the end, to learn whether the paper ran out
    // during the printout.
    EXPECT_EQ(sim.commands(),
              QStringList({"status 1", "status 2", "begin",
                           "line " + QStringLiteral("Mąka żółta......").leftJustified(28) + "|15|1|kg  |244|A|366",
                           "line " + QStringLiteral("Łódź..........").leftJustified(28) + "|25|2|szt |1070|B|268",
                           "line " + QStringLiteral("Sok........").leftJustified(28) + "|2|0|l   |51|E|102",
                           "total 736", "text 5 Jan Kowalski", "text < SYSTEMOWY: PA 12/2026",
                           "text ; (Wliczony rabat 5%)", "end", "receipt 736", "status 2"}));
    EXPECT_TRUE(ib7seam::boxes().empty()) << boxTitles().join(" / ").toStdString();
}

TEST_F(Fiscal, FpStatusAndAnswersDecideTheReceipt)
{
    const QString paperOut = QStringLiteral("W drukarce fiskalnej skończył się papier!");
    // begun and cancelled are kept apart because they do not follow from each other. The four
    // status cases stop before "begin" and have nothing to cancel, "paper-after" completes the
    // receipt and yet returns false, and "stray 1" cancels although no "begin" was recorded.
    struct Case {
        std::vector<const char*> faults;
        QString box;
        bool printed;
        bool begun; // the receipt was started
        bool cancelled;
    } cases[] = {
        {{"status 1 2"},
         "W buforze drukarki fiskalnej znajduje się dokument do wydrukowania!\r\nProszę dokończyć "
         "wydruk (menu Opcje/Urządzenia fisklane/Opcje specjalne).",
         false,
         false,
         false},
        {{"status 2 3"},
         paperOut
             + "\r\nPo założeniu nowej rolki proszę dokończyć wydruk (menu Opcje/Urządzenia "
               "fisklane/Opcje specjalne).",
         false,
         false,
         false},
        {{"status 2 1"},
         "W buforze drukarki są dane do wydrukowania!!!\r\nProszę dokończyć wydruk (menu "
         "Opcje/Urządzenia fisklane/Funkcje specjalne).",
         false,
         false,
         false},
        {{"status 2 2"}, paperOut + "\r\nProszę założyć nową rolkę.", false, false, false},
        // Paper out after the end: printed, but the receipt is not reported as printed.
        {{"paper-after"}, paperOut + "\r\nProszę założyć nową rolkę.", false, true, false},
        {{"nak !"}, "Problem z drukarką, do drukarki wyłana została komenda anulowania paragonu.", false, true, true},
        {{"nak $"}, "Problem z drukarką, do drukarki wyłana została komenda anulowania paragonu.", false, true, true},
        {{"stray 1"},
         "Problem z drukarką, do drukarki wyłana została komenda anulowania paragonu.",
         false,
         false,
         true},
        {{"slow 150"}, QString(), true, true, false},
    };
    Sim sim(FP600_SIM, dir.path());
    attach(sim, 2);
    for (const Case& c : cases) {
        const std::string name = c.faults.front();
        sim.control(QStringLiteral("talk"));
        // The status values set by an earlier case are put back to 0 one by one, or the readiness
        // test below would meet them.
        sim.control(QStringLiteral("status 1 0"));
        sim.control(QStringLiteral("status 2 0"));
        // Answers the case before left unread go with a fresh open.
        sim.control(QStringLiteral("sync"));
        fp6__ClosePort();
        ASSERT_TRUE(fis__TestPort(1));
        // Cleared only after the readiness test, whose own commands must not count as part of the
        // receipt.
        sim.clear();
        ib7seam::clearBoxes();
        // The faults come last, so that they hit the receipt and not the port test above.
        for (const char* f : c.faults) sim.control(QString::fromLatin1(f));
        EXPECT_EQ(fp6__PrintParagon(receipt(), 0, Money()), c.printed) << name;
        const QStringList sent = sim.commands();
        EXPECT_EQ(sent.contains(QStringLiteral("begin")), c.begun) << name;
        EXPECT_EQ(sent.contains(QStringLiteral("cancel")), c.cancelled)
            << name << " " << sent.join(" / ").toStdString();
        if (!c.box.isEmpty()) { EXPECT_TRUE(shown(c.box)) << name << " " << boxTitles().join(" / ").toStdString(); }
        // When the status check refuses the receipt, no item may reach the printer either.
        if (!c.begun) { EXPECT_FALSE(sent.join(' ').contains(QStringLiteral("line "))) << name; }
    }
}

TEST_F(Fiscal, FpDiscountOutOfRangeSendsNoEndAndCancels)
{
    Sim sim(FP600_SIM, dir.path());
    attach(sim, 2);
    FisReceipt r = receipt();
    // 100 percent is already outside the accepted range. The receipt is refused before its total
    // goes out and then cancelled, so the printer is not left with an open one.
    r.discount = m("100");
    EXPECT_FALSE(fp6__PrintParagon(r, 0, Money()));
    EXPECT_TRUE(shown(QStringLiteral("Błędna wielkość procentowa rabatu!")));
    const QStringList sent = sim.commands();
    EXPECT_FALSE(sent.join(' ').contains(QStringLiteral("total")));
    EXPECT_EQ(sent.last(), QStringLiteral("cancel"));
}

TEST_F(Fiscal, FpCableCutMidReceiptClosesThePortAndTheNextUseOpensIt)
{
    Sim sim(FP600_SIM, dir.path());
    attach(sim, 2);
    sim.control(QStringLiteral("cut 4")); // status, status, begin, the first line
    EXPECT_FALSE(fp6__PrintParagon(receipt(), 0, Money()));
    // The failure is named at TransEnd, whereas the DF-301, which checks after each item, names
    // TransLine for the same cut.
    EXPECT_TRUE(shown(QStringLiteral("TransEnd: -44\r\nBłąd czasu oczekiwania na odpowiedź drukarki.")))
        << boxTitles().join(" / ").toStdString();
    EXPECT_TRUE(shown(QStringLiteral("Problem z drukarką, do drukarki wyłana została komenda anulowania paragonu.")));
    sim.control(QStringLiteral("talk"));
    // The readiness test opens the port again, and the cancel after it removes the receipt that
    // was begun before the cut. The record is cleared next, so only the drawer commands are
    // compared.
    EXPECT_TRUE(fis__TestPort(1));
    fp6__Special(QStringLiteral("ANULUJ"));
    sim.clear();
    EXPECT_EQ(fis__OpenDrawer(), 0);
    EXPECT_EQ(sim.commands(), QStringList({"drawer W", "drawer X", "drawer Y"}));
    EXPECT_TRUE(fp6__PrintParagon(receipt(), 0, Money()));
}

// --- The receipt rule over the document tables ----------------------------------------------

class FiscalDocument : public Fiscal {
protected:
    // A receipt "G" with two lines of goods A (Śruba M6, 22%) and B; its record number.
    std::int32_t receiptDoc(const QString& flags = QStringLiteral("00000"))
    {
        const QString b = fl4.branchId;
        tradetest::seedAll();
        // The lines belong to the document through IDLAN and IDF 70. This one is net 0.50 at 22%,
        // so 0.61 gross; 2.5 x 0.61 = 1.525 is rounded to 1.53.
        tradetest::append(hTowDok,
                          {{"IDLAN", b},
                           {"IDF", 70},
                           {"POZ", 1},
                           {"IDT", tradetest::ids::goodsA},
                           {"VAT", 2},
                           {"ILOSC", 2.5},
                           {"CENA", 0.50},
                           {"FLAGS", QStringLiteral("0")}});
        // Net 0.20 gives 0.244, rounded to 0.24, and flag "2" takes a grosz off: 0.23 x 4 = 0.92.
        // With the first line this makes the 2.45 stored in SBRUTTO, so no box about a differing
        // total appears.
        tradetest::append(hTowDok,
                          {{"IDLAN", b},
                           {"IDF", 70},
                           {"POZ", 2},
                           {"IDT", tradetest::ids::goodsB},
                           {"VAT", 2},
                           {"ILOSC", 4.0},
                           {"CENA", 0.20},
                           {"FLAGS", QStringLiteral("2")}});
        const std::int32_t rec = tradetest::append(hDokument,
                                                   {{"IDLAN", b},
                                                    {"IDF", 70},
                                                    {"RDOK", QStringLiteral("G")},
                                                    {"TYP", QStringLiteral("Z")},
                                                    {"FLAGS", flags},
                                                    {"NUMER", QStringLiteral("PA 7/2024")},
                                                    {"RABAT", QStringLiteral("0")},
                                                    {"SBRUTTO", 2.45}});
        z4flushRec(hDokument);
        // Seeding may not leave boxes behind, because the tests compare the whole list of titles.
        ib7seam::clearBoxes();
        return rec;
    }
    QString flagsOf(std::int32_t rec)
    {
        // Moves the table to the record before reading, so the flags are those of this document
        // wherever the driver left the table. The position stays there afterwards.
        z4go(hDokument, rec);
        return z4readChars(hDokument, F_DK_FLAGS);
    }
};

TEST_F(FiscalDocument, APrintedReceiptIsMarkedFiscalisedOnce)
{
    Sim sim(DF301_SIM, dir.path());
    attach(sim, 1);
    a4User.USERFULLNAME = QStringLiteral("Anna Nowak");
    const std::int32_t rec = receiptDoc();
    // -1 stands for a printed and marked receipt, 0 for every refusal or failure in these tests.
    // The third argument is the permission to print a receipt that is already fiscalised.
    EXPECT_EQ(fis__PrintParagon(rec, 2, false, Money()), -1);
    // 2.5 x 0.61 = 1.525 -> 1.53; 4 x (0.24 - 0.01) = 0.92.
    EXPECT_EQ(sim.commands(),
              QStringList({"0;2$hWystawił: Anna Nowak|Numer sys.: PA 7/2024|", "1$lŚruba M6|2.5|A/0.61/1.53/",
                           "2$lNakrętka M6|4|A/0.23/0.92/", "1;0$e01A|0/2.45/", "receipt 2.45"}));
    docFlags f;
    df4unpackFlags(flagsOf(rec), f);
    // Switch 12 is the fiscalised mark. In the packed text it turns 00000 into 00040, and the
    // other digits must stay as they were.
    EXPECT_NE(f.sw[12], 0);
    EXPECT_EQ(flagsOf(rec), QStringLiteral("00040"));

    // Again: without the permission nothing goes; with it, No sends nothing either.
    sim.clear();
    ib7seam::clearBoxes();
    EXPECT_EQ(fis__PrintParagon(rec, 2, false, Money()), 0);
    EXPECT_EQ(boxTitles(), QStringList({"Paragon jest już zafiskalizowany."}));
    // With the permission the user is asked first, and the answer decides: No leaves the printer
    // untouched, Yes prints again. The mark is already there, so the flags do not change the
    // second time.
    ib7seam::answer(IB7_NO);
    EXPECT_EQ(fis__PrintParagon(rec, 2, true, Money()), 0);
    EXPECT_EQ(sim.commands(), QStringList());
    ib7seam::answer(IB7_YES);
    EXPECT_EQ(fis__PrintParagon(rec, 2, true, Money()), -1);
    EXPECT_EQ(sim.commands().last(), QStringLiteral("receipt 2.45"));
    EXPECT_EQ(flagsOf(rec), QStringLiteral("00040"));
}

TEST_F(FiscalDocument, NoAtTheQuestionALockedRecordAndAFailedLineLeaveItUnmarked)
{
    Sim sim(FP600_SIM, dir.path());
    attach(sim, 2);
    const std::int32_t rec = receiptDoc();
    // The second argument 1 makes the driver ask before it prints; the calls with 0 below go ahead
    // without the question.
    ib7seam::answer(IB7_NO);
    EXPECT_EQ(fis__PrintParagon(rec, 1, false, Money()), 0);
    EXPECT_EQ(boxTitles(), QStringList({"Czy fiskalizować paragon?"}));
    EXPECT_EQ(sim.commands(), QStringList());

    // Another workstation holds the record.
    PeerProcess peer;
    startPeer(peer);
    // The peer has to open the tables before it can lock a record, and "locked 0" is its report of
    // success. The lock is held by another process, as it would be on a real network.
    ASSERT_EQ(peer.ask(QStringLiteral("open")), QStringLiteral("opened 1"));
    ASSERT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(rec)), QStringLiteral("locked 0"));
    ib7seam::clearBoxes();
    EXPECT_EQ(fis__PrintParagon(rec, 0, false, Money()), 0);
    EXPECT_EQ(boxTitles(),
              QStringList({"Dane paragonu są przez kogoś zablokowane. Fiskalizacja będzie możliwa po "
                           "odblokowaniu danych.Proszę sprawdzić innych użytkowników sieci."}));
    // The lock is tried before the printer is spoken to, so a document that could not be marked
    // afterwards is never printed.
    EXPECT_EQ(sim.commands(), QStringList());
    // Released before the next part, which would otherwise stop at the locked record and not reach
    // the failing line.
    ASSERT_EQ(peer.ask(QStringLiteral("unlock")), QStringLiteral("unlocked"));

    // A failed printout: the record is unmarked and no longer locked.
    sim.control(QStringLiteral("nak $"));
    ib7seam::clearBoxes();
    EXPECT_EQ(fis__PrintParagon(rec, 0, false, Money()), 0);
    EXPECT_TRUE(shown(QStringLiteral("Błąd przy fiskalizacji paragonu. Proszę sprawdzić drukarkę fiskalną oraz kable "
                                     "i ponowić drukowanie.")));
    EXPECT_EQ(flagsOf(rec), QStringLiteral("00000"));
    // The peer gets the lock at once, which proves that the driver let go of the record after the
    // failed printout.
    EXPECT_EQ(peer.ask(QStringLiteral("lock DOKUMENT %1").arg(rec)), QStringLiteral("locked 0"));
}

// A printer that refuses a command and then answers oddly (an error number of 0 or none, a
// negative one, garbage, silence, endless noise) fails the receipt on both drivers within
// the bound of one reply: the receipt is cancelled on the printer, the document stays
// unmarked, and the DF-301's refused line is named to the user.
TEST_F(FiscalDocument, RefusalsWithOddRepliesFailTheReceiptWithinTheBound)
{
    // On the DF-301 a refusal takes two steps, the failed command and the query for its number, so
    // most cases pair "fail" with an "nreply" that spoils the second. The FP-600 cases need only
    // one odd answer to the command itself.
    struct Case {
        std::int16_t device;
        std::vector<const char*> faults;
    };
    const Case cases[] = {
        {1, {"fail $l 0"}},
        {1, {"fail $l 5", "nreply bare"}},
        {1, {"fail $l 5", "nreply 1#E-7"}},
        {1, {"fail $l 5", "nreply garbage"}},
        {1, {"fail $l 5", "nreply silent"}},
        {1, {"fail $l 5", "nreply noise"}},
        {2, {"odd $ garbage"}},
        {2, {"odd $ silent"}},
        {2, {"odd $ noise"}},
        {2, {"odd ! garbage"}},
    };
    a4User.USERFULLNAME = QStringLiteral("Anna Nowak");
    // One document serves all cases. That works because each of them must leave it unmarked; a
    // case that marked it would make the next call stop at the already fiscalised receipt.
    const std::int32_t rec = receiptDoc();
    std::unique_ptr<Sim> sim;
    std::int16_t device = 0;
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.device) + " " + c.faults.back();
        // A simulator is started only when the device changes, so the cases of one device have to
        // stand together in the table. attach also selects the driver, which closes the port of
        // the one before.
        if (c.device != device) {
            sim = std::make_unique<Sim>(c.device == 1 ? DF301_SIM : FP600_SIM, dir.path());
            attach(*sim, c.device);
            device = c.device;
        }
        sim->control(QStringLiteral("talk"));
        sim->clear();
        ib7seam::clearBoxes();
        for (const char* f : c.faults) sim->control(QString::fromLatin1(f));
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(fis__PrintParagon(rec, 0, false, Money()), 0) << name;
        // One reply's time-out (10 s) and the pauses of a receipt, not the noise's length.
        EXPECT_LT(took.elapsed(), 20000) << name;
        const QStringList sent = sim->commands();
        // The blank after "receipt" matters: it matches the simulator's note of a completed
        // receipt.
        EXPECT_FALSE(sent.join(' ').contains(QStringLiteral("receipt "))) << name;
        // The two simulators record a cancelled receipt under different words.
        EXPECT_TRUE(sent.contains(device == 1 ? QStringLiteral("cancelled") : QStringLiteral("cancel")))
            << name << " " << sent.join(" / ").toStdString();
        EXPECT_EQ(flagsOf(rec), QStringLiteral("00000")) << name;
        EXPECT_TRUE(
            shown(QStringLiteral("Problem z drukarką, do drukarki wyłana została komenda anulowania paragonu.")))
            << name;
        if (device == 1) {
            EXPECT_TRUE(shown(QStringLiteral("Drukarka fiskalna nie przyjęła pozycji nr 1 paragonu (Śruba M6).")))
                << name << " " << boxTitles().join(" / ").toStdString();
        }
    }
}

TEST_F(Fiscal, UnknownDevicesTouchNoPortAndTheDeviceChangeClosesThePort)
{
    Sim sim(DF301_SIM, dir.path());
    attach(sim, 1);
    EXPECT_EQ(fis__IsOpen(), -1);
    // The return value is the device selected before. Choosing the same device again keeps the
    // port open, while a change to another one closes it, as the next checks show.
    EXPECT_EQ(fis__SetDevice(1), 1);
    EXPECT_EQ(fis__IsOpen(), -1);
    EXPECT_EQ(fis__SetDevice(2), 1);
    EXPECT_EQ(fis__IsOpen(), 0);
    // Any number is stored, even one without a driver; it is the later calls that report it.
    EXPECT_EQ(fis__SetDevice(5), 2);
    sim.clear();
    ib7seam::clearBoxes();
    EXPECT_FALSE(fis__TestPort(1));
    EXPECT_EQ(fis__OpenDrawer(), 0);
    fis__ShowClock(true);
    fis__OpenPort(1);
    // One box for each of the four calls, in their order. fis__OpenPort has a text of its own, the
    // other three share one.
    EXPECT_EQ(boxTitles(),
              QStringList({"Nieznane urządzenie fiskalne...", "Nieznane urządzenie fiskalne...",
                           "Nieznane urządzenie fiskalne...", "Nieznana drukarka fiskalna."}));
    // Counted with ENQ, so not even a status query went out. The simulator was cleared over its
    // control line, which does not depend on the fiscal port.
    EXPECT_EQ(sim.commands(true), QStringList());
    // The FP-600 has no display modes: nothing is sent and nothing shown.
    fis__SetDevice(2);
    ib7seam::clearBoxes();
    fis__ShowClock(true);
    EXPECT_TRUE(ib7seam::boxes().empty());
}

// --- The special functions window -------------------------------------------------------------

TEST_F(Fiscal, SpecialFunctionsRunByTheirButtonsAndExitRunsNothing)
{
    // button is the index within the window's Command1 array, with 0 for leaving. sent is what the
    // printer must have received, empty when nothing may run, and shot names a screenshot or is
    // null.
    struct Case {
        const char* sim;
        std::int16_t device;
        int button; // 0 "Wyjście"
        QStringList sent;
        const char* shot;
    } cases[] = {
        {DF301_SIM, 1, 1, {"1$d"}, "fiscal_specjalna_df301"},
        {DF301_SIM, 1, 0, {}, nullptr},
        {FP600_SIM, 2, 1, {"drawer W", "drawer X", "drawer Y"}, "fiscal_specjalna_fp600"},
        {FP600_SIM, 2, 3, {"cancel"}, nullptr},
    };
    for (const Case& c : cases) {
        // Drops the driver state of the case before, whose simulator and folder are already gone.
        fis__ResetForTests();
        // Declared before the simulator so that it is destroyed after it: the record file's folder
        // outlives the process writing to it.
        QTemporaryDir folder;
        Sim sim(c.sim, folder.path());
        attach(sim, c.device);
        QStringList captions;
        // Must be queued before fis__SpecialMenu, which returns only when the window is done. The
        // timer fires inside the window's event loop, and from there the lambda plays the user.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(forms::testing::waitUntil([] {
                auto* f = forms::Screen::activeForm();
                return f && f->name() == QLatin1String("Specjalna") && f->visible();
            }));
            forms::Form& w = *forms::Screen::activeForm();
            forms::testing::settle();
            // The captions are collected before the click, because the click may end the window.
            for (forms::Control* b : w.controlArray(QStringLiteral("Command1")))
                captions << static_cast<forms::CommandButton*>(b)->caption();
            if (c.shot) { EXPECT_FALSE(forms::testing::saveScreenshot(w, QString::fromLatin1(c.shot)).isEmpty()); }
            forms::testing::FormDriver d(w);
            d.clickAt(d.placeOf(QStringLiteral("Command1"), c.button));
        });
        fis__SpecialMenu();
        // Leaving included, so the DF-301 offers four functions and the FP-600 three.
        EXPECT_EQ(captions.size(), c.device == 1 ? 5 : 4);
        EXPECT_EQ(captions.value(0), QStringLiteral("Wyjście"));
        // ENQ is left out of this list, so the DF-301's drawer command stands alone although a
        // status check follows it.
        EXPECT_EQ(sim.commands(), c.sent) << c.button;
    }
}

} // namespace
