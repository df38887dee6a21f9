/*
 * Drives a fiscal receipt printer over a serial port. Commands are wrapped by df3__Frame and sent
 * through the shared port object s; command then asks the printer with ENQ whether the command was
 * carried out, and fetches an error number if it was not. Queries that return data use sendFrame
 * and getAnswer instead, and the df3__Parse functions decode the reply without touching the port.
 * Results are 0 for success and another code for failure, which report shows to the user. A port
 * must be supplied and opened before anything can be printed, and df3__PrintParagon then sends
 * header, lines and end in that order.
 */
#include "trade/DF301.h"

#include "trade/fisport.h"

#include "trade/T3_VAT.h"

#include "data/T_PROJ.h"
#include "platform/forms/screen.h"
#include "platform/serial/serialport.h"
#include "platform/text/cp1250.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

#include <QElapsedTimer>
#include <QStringList>

// The last complete status read. df3__ReadStatus replaces it only when a reply parses in full, so
// a failed query leaves the earlier values here.
FisStatusDF fisStatusDF;

namespace {

constexpr char ESC = 27, CR = 13, FF = 12, CAN = 24, ENQ = 5;
// In milliseconds, as getAnswer compares the time-out in force with QElapsedTimer.
constexpr int kNormalTimeout = 10000, kProbeTimeout = 500, kLongTimeout = 30000;
// Status bytes outside 0x60..0x6F and status replies without their letter are asked
// again at most this often.
constexpr int kRepeats = 10;
// The longest reply the printer gives (the full status) is some 200 characters.
constexpr int kMaxReply = 1024;

// The one port object that all functions here share, including its current time-out, which some of
// them change for a while.
FisPort s(kNormalTimeout);

int sendFrame(const QByteArray& text, int flag) { return s.write(df3__Frame(text, flag)); }

// One character within the time-out: its code, or -44.
int readChar() { return s.readChar(50, std::max(1, s.timeout / 50)); }

// The reply after a command: read from the port character by character. A line that
// keeps sending without a frame (a wrong device or speed, a bad cable) is cut off by the
// length and the total time a reply may take: -45 when it grew too long, -44 when it
// outlasted the time-out.
int getAnswer(QByteArray& text)
{
    text.clear();
    QByteArray got;
    int code = 0;
    QElapsedTimer took;
    took.start();
    for (;;) {
        const int c = readChar();
        if (c < 0) {
            code = c;
            break;
        }
        got.append(char(c));
        if (got.size() > kMaxReply) {
            code = -45;
            break;
        }
        // Limits the whole reply, while readChar limits only the wait for one character; a line
        // that keeps trickling would never trip the latter.
        if (took.elapsed() > s.timeout) {
            code = -44;
            break;
        }
        int used = 0;
        // The buffer is parsed again from its start after each character, so used isn't needed.
        // Here -44 means that the frame is still incomplete and reading goes on.
        const int r = df3__ParseAnswer(got, text, used);
        if (r != -44) {
            code = r;
            break;
        }
    }
    // The parser returns no text for an unfinished frame, so it is cut out of the raw bytes,
    // without the opening ESC and "P".
    if (code != 0 && code != -45) {
        // The text collected so far, for the box.
        const int start = got.indexOf(ESC);
        text = start < 0 ? QByteArray() : got.mid(start + 1);
        if (text.startsWith('P')) text.remove(0, 1);
    }
    fis__PlainBox(QStringLiteral("GetAnswer: %1 (%2)").arg(code).arg(cp1250::toUnicode(text)));
    return code;
}

// Sends a command and returns whether the printer carried it out, not just whether the bytes went
// out. It isn't meant for queries with a data reply, since that reply would be in the way of the
// status byte.
int command(const QByteArray& text, int flag)
{
    if (const int r = sendFrame(text, flag); r != 0) return r;
    return df3__LastError();
}

// Shows a failure: true for success.
bool report(int code, const QString& operation)
{
    if (code == 0) return true;
    fis__PlainBox(operation + QStringLiteral(": ") + QString::number(code) + QStringLiteral("\r\n")
                  + df3__ErrorText(code));
    return false;
}

void openPort()
{
    // 9600 baud, no parity, 8 data bits, 1 stop bit.
    if (!s.openWith(u"9600,n,8,1")) return;
    {
        // A short time-out keeps a silent line from blocking for the full ten seconds. The answer
        // is ignored here; df3__TestPort asks again and uses it.
        FisTimeout probe(s, kProbeTimeout);
        command("1#s", 1);
    }
    s.timeout = kNormalTimeout;
}

void setPort(int port) { s.select(port); }

int cancelReceipt()
{
    // CAN goes out as a bare byte, as a flag of 100 or more means no frame. The cancelling command
    // follows only if the printer accepted that byte.
    int r = command(QByteArray(1, CAN), 100);
    if (r == 0) r = command("0$e", 1);
    return r;
}

int cashCmd(Money amount)
{
    // The sign chooses the command and the amount itself is sent without it; zero takes the second
    // branch.
    if (amount > Money()) return command("0#i" + df3__BareText(amount) + "/", 1);
    return command("0#d" + df3__BareText(-amount) + "/", 1);
}

int displayMode(int mode)
{
    if (mode == 3) return command("3$d", 0);
    if (mode == 4) return command("4$d", 0);
    // Any other mode sends nothing and counts as success.
    return 0;
}

// Splits at "/" or ";" into at most count fields and returns what follows the last one. A field
// counts only once its separator has come: "1/2/abc" with count 2 gives "1" and "2" and returns
// "abc", but with count 5 "abc" is dropped.
QByteArray fields(const QByteArray& text, int count, QList<QByteArray>& out)
{
    out.clear();
    QByteArray cur;
    int i = 0;
    for (; i < text.size() && out.size() < count; ++i) {
        const char c = text[i];
        if (c == '/' || c == ';') {
            out.append(cur);
            cur.clear();
        } else {
            cur.append(c);
        }
    }
    return text.mid(i);
}

// Leaves v unchanged if the text isn't a whole number or doesn't fit into 16 bits.
bool toShort(const QByteArray& t, std::int16_t& v)
{
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    if (!ok || n < -32768 || n > 32767) return false;
    v = std::int16_t(n);
    return true;
}

bool toMoney(const QByteArray& t, Money& v)
{
    const auto m = Money::fromText(QString::fromLatin1(t));
    if (!m) return false;
    v = *m;
    return true;
}

} // namespace

// --- Pure parts ---------------------------------------------------------------------------

QByteArray df3__Checksum(const QByteArray& text)
{
    // XOR of all bytes, starting from 255, as two upper-case hex digits. For "1#s": 31 ^ 23 ^ 73
    // is 61, and with FF it is 9E.
    unsigned char sum = 255;
    for (const char c : text) sum ^= static_cast<unsigned char>(c);
    return QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

// Flag 0 frames the text without a checksum, 1 to 99 adds one, and 100 or more returns the text
// untouched. The checksum covers the text only: "1#s" with flag 1 becomes ESC P 1#s9E ESC \.
QByteArray df3__Frame(const QByteArray& text, int flag)
{
    if (flag >= 100) return text;
    QByteArray out;
    out.append(ESC).append('P').append(text);
    if (flag != 0) out.append(df3__Checksum(text));
    out.append(ESC).append('\\');
    return out;
}

// Drops the zero before the decimal point: "0.50" becomes ".50" and "-0.50" becomes "-.50".
QByteArray df3__BareText(Money amount)
{
    QByteArray t = amount.toText().toLatin1();
    if (t.startsWith("0."))
        t.remove(0, 1);
    else if (t.startsWith("-0."))
        t.remove(1, 1);
    return t;
}

// Pads to two decimals: "5" becomes "5.00" and "5.5" becomes "5.50". Longer fractions are left as
// they are and not rounded.
QByteArray df3__AmountText(Money amount)
{
    QByteArray t = amount.toText().toLatin1();
    const int dot = t.indexOf('.');
    if (dot < 0)
        t += ".00";
    else if (t.size() - dot == 2)
        t += "0";
    return t;
}

// Slots 51 to 54 give the same letters as 1 to 4. The order isn't alphabetical: slot 1 is "B" and
// slot 2 is "A".
QString df3__VatLetter(int slot)
{
    switch (slot) {
        case 1:
        case 51: return QStringLiteral("B");
        case 2:
        case 52: return QStringLiteral("A");
        case 3:
        case 53: return QStringLiteral("Z");
        case 4:
        case 54: return QStringLiteral("C");
        default: return QStringLiteral(" ");
    }
}

// Returns four lines in a fixed order, one for each bit; df3__StatusText picks them by position,
// so the order must stay.
QString df3__EnqText(int status)
{
    QStringList t;
    t << ((status & 8) ? QStringLiteral("Drukarka jest w trybie FISKALNYM.")
                       : QStringLiteral("Drukarka jest w trybie SZKOLENIOWYM."));
    t << ((status & 4) ? QStringLiteral("Ostatni rozkaz został wykonany poprawnie.")
                       : QStringLiteral("Ostatni rozkaz niewykonany."));
    t << ((status & 2) ? QStringLiteral("Drukarka jest w trybie transakcji.")
                       : QStringLiteral("Drukarka NIE jest w trybie transakcji."));
    t << ((status & 1) ? QStringLiteral("Ostatnia transakcja została sfinalizowana poprawnie.")
                       : QStringLiteral("Ostatnia transakcja nie została sfinalizowana."));
    return t.join(QStringLiteral("\r\n"));
}

int df3__ParseAnswer(const QByteArray& bytes, QByteArray& text, int& used)
{
    text.clear();
    used = 0;
    const int start = bytes.indexOf(ESC);
    if (start < 0) {
        used = int(bytes.size());
        return -44;
    }
    const int end = bytes.indexOf(ESC, start + 1);
    // The closing ESC may be the last byte received so far, so the character after it has to
    // arrive before the frame can be judged.
    if (end < 0 || end + 1 >= bytes.size()) {
        used = int(bytes.size());
        return -44;
    }
    used = end + 2;
    if (bytes[end + 1] != '\\') return -45;
    text = bytes.mid(start + 1, end - start - 1);
    if (text.startsWith('P')) text.remove(0, 1);
    return 0;
}

// Reads the number after "1#E", so "1#E 12" gives 12. At most nine characters are collected, sign
// included, which keeps toInt from overflowing. No digits give 0, which df3__LastError turns into
// a failure.
int df3__ParseLastError(const QByteArray& text)
{
    if (text.left(3).toUpper() != "1#E") return -45;
    QByteArray digits;
    int i = 3;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) digits.append(text[i++]);
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits.size() < 9) digits.append(text[i++]);
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : 0;
}

bool df3__ParseStatus(const QByteArray& text, FisStatusDF& st)
{
    if (text.size() < 3 || QChar::fromLatin1(text[2]).toUpper() != QLatin1Char('X')) return false;
    QList<QByteArray> f;
    // In order: nine short numbers, four tax rates, the receipt count, five totals, the cash and
    // the unique number. The last may be missing, which is why 20 fields are enough.
    fields(text.mid(3), 21, f);
    if (f.size() < 20) return false;
    // Everything is parsed into a local copy first, so that a bad field halfway through leaves st
    // as it was.
    FisStatusDF r;
    std::int16_t* shorts[] = {&r.lastError, &r.fiscal, &r.transaction, &r.lastFinished, &r.denominated,
                              &r.ramResets, &r.year,   &r.month,       &r.day};
    for (int i = 0; i < 9; ++i)
        if (!toShort(f[i], *shorts[i])) return false;
    for (int i = 0; i < 4; ++i)
        if (!toMoney(f[9 + i], r.ptu[i])) return false;
    bool ok = false;
    r.receipts = f[13].trimmed().toInt(&ok);
    if (!ok) return false;
    for (int i = 0; i < 5; ++i)
        if (!toMoney(f[14 + i], r.totals[i])) return false;
    if (!toMoney(f[19], r.cash)) return false;
    r.unique = f.size() > 20 ? cp1250::toUnicode(f[20]) : QString();
    st = r;
    return true;
}

QString df3__StatusText(const FisStatusDF& st)
{
    QStringList t;
    t << (st.lastError == 0
              ? QStringLiteral("Ostatni rozkaz został wykonany poprawnie.")
              : QStringLiteral("Ostatni rozkaz niewykonany. Wystąpił błąd nr") + QString::number(st.lastError));
    // Rebuilds the status bits to reuse the texts of df3__EnqText. Its second line, about the last
    // command, is left out because lastError already gave a more exact one above.
    const QStringList modes
        = df3__EnqText((st.fiscal == 1 ? 8 : 0) | (st.transaction == 1 ? 2 : 0) | (st.lastFinished == 1 ? 1 : 0))
              .split(QStringLiteral("\r\n"));
    t << modes[0] << modes[2] << modes[3];
    t << (st.denominated == 1 ? QStringLiteral("Format kwot: x.xx zł (po denominacji).")
                              : QStringLiteral("Format kwot: x zł (przed denominacją)."));
    t << QStringLiteral("W pamięci fiskalnej zapisano %1 zerowań RAM.").arg(st.ramResets);
    t << QStringLiteral("Data ostatniego zapisu: %1-%2-%3.").arg(st.year).arg(st.month).arg(st.day);
    t << QStringLiteral("Stawki podatkowe PTU: A=%1, B=%2, C=%3, D=%4.")
             .arg(st.ptu[0].toText(), st.ptu[1].toText(), st.ptu[2].toText(), st.ptu[3].toText());
    t << QStringLiteral("Ilość wydrukowanych paragonów fiskalnych: %1.").arg(st.receipts);
    t << QStringLiteral("Stan gotówki w kasie: %1.").arg(st.cash.toText());
    t << QStringLiteral("Totalizery (brutto): A=%1, B=%2, C=%3, D=%4, Z=%5.")
             .arg(st.totals[0].toText(), st.totals[1].toText(), st.totals[2].toText(), st.totals[3].toText(),
                  st.totals[4].toText());
    t << QStringLiteral("Numer unikatowy: %1.").arg(st.unique);
    return t.join(QStringLiteral("\r\n"));
}

// Turns the five fields of a clock reply into twelve digits, year first. After the three leading
// characters, "7;3;5;9;30;" gives "200703050930". Any field that is empty, longer than two
// characters or not numeric gives an empty text.
QString df3__ParseClock(const QByteArray& text)
{
    if (text.size() < 3 || QChar::fromLatin1(text[2]).toUpper() != QLatin1Char('C')) return QString();
    QList<QByteArray> f;
    QByteArray rest = text.mid(3);
    for (int i = 0; i < 5; ++i) {
        const int end = rest.indexOf(';');
        if (end < 0) return QString();
        f.append(rest.left(end).trimmed());
        rest = rest.mid(end + 1);
    }
    for (const QByteArray& x : f)
        if (x.isEmpty() || x.size() > 2
            || !std::all_of(x.begin(), x.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return QString();
    // Two-digit years from 50 up belong to the 1900s and the others to the 2000s, so 99 is 1999
    // and 49 is 2049.
    QString out = f[0].toInt() >= 50 ? QStringLiteral("19") : QStringLiteral("20");
    for (const QByteArray& x : f) out += QString::fromLatin1(x.rightJustified(2, '0'));
    return out;
}

QString df3__ErrorText(int code) { return FisPort::errorText(code); }

// --- The driver -----------------------------------------------------------------------------

void df3__SetComm(serial::Port* port) { s.port = port; }

bool df3__IsOpen() { return s.isOpen(); }

void df3__ClosePort() { s.close(); }

// Gives no result of its own; the caller can ask df3__IsOpen afterwards.
void df3__OpenPort(int port)
{
    forms::WaitCursor wait;
    setPort(port);
    openPort();
}

bool df3__TestPort(int port)
{
    forms::WaitCursor wait;
    if (!s.openOn(port, openPort)) return false;
    int r = 0;
    {
        FisTimeout probe(s, kProbeTimeout);
        // An open port proves nothing about the device, so the result depends on a command being
        // confirmed within the short time-out.
        r = command("1#s", 1);
    }
    s.timeout = kNormalTimeout;
    return r == 0;
}

// Returns the status byte, whose low four bits are the ones df3__EnqText describes. Any other byte
// is taken as stray and the question is sent again, while a failed write or read ends the attempt
// at once.
int df3__Enq()
{
    if (!df3__IsOpen()) return -40;
    for (int i = 0; i < kRepeats; ++i) {
        if (const int r = s.write(QByteArray(1, ENQ)); r != 0) return r;
        const int c = readChar();
        if (c < 0) return c;
        if (c >= 0x60 && c <= 0x6F) return c;
    }
    return -45;
}

int df3__LastError()
{
    const int status = df3__Enq();
    if (status <= 0) return status;
    // Bit 4 says that the last command was carried out, so the error number is asked for only when
    // it is clear.
    if ((status & 4) != 0) return 0;
    if (const int r = sendFrame("0#n", 0); r != 0) return r;
    QByteArray text;
    if (const int r = getAnswer(text); r != 0) return r;
    // The command was not carried out whatever number follows: an error number of 0 (or
    // none) is a failure too.
    const int error = df3__ParseLastError(text);
    return error != 0 ? error : -45;
}

int df3__ReadStatus()
{
    FisTimeout longer(s, kLongTimeout);
    for (int i = 0; i < kRepeats; ++i) {
        // Drops leftovers of earlier exchanges, which could otherwise be taken for the reply to
        // this query.
        if (df3__IsOpen()) s.port->discardInput();
        if (const int r = sendFrame("0#s", 0); r != 0) return r;
        QByteArray text;
        if (const int r = getAnswer(text); r != 0) return r;
        // Only a reply of the wrong kind is asked for again. One with the right letter but
        // unreadable fields fails straight away with -45.
        if (text.size() >= 3 && QChar::fromLatin1(text[2]).toUpper() == QLatin1Char('X'))
            return df3__ParseStatus(text, fisStatusDF) ? 0 : -45;
    }
    return -45;
}

int df3__OpenDrawer() { return command("1$d", 0); }

int df3__ShowClock(bool show)
{
    const int r = displayMode(show ? 3 : 4);
    report(r, QStringLiteral("Pokaż/schowaj czas"));
    return r;
}

int df3__DisplayText(const QString& text)
{
    // FF goes ahead of the text, which is converted to the Mazovia character set first.
    const int r = command("2$d" + QByteArray(1, FF) + fis__ToMazovia(text), 0);
    report(r, QStringLiteral("Tekst(set)"));
    return r;
}

bool df3__GetClock(QString& text)
{
    text.clear();
    if (df3__IsOpen()) s.port->discardInput();
    int r = sendFrame("0#c", 0);
    QByteArray reply;
    if (r == 0) r = getAnswer(reply);
    if (r == 0) text = df3__ParseClock(reply);
    report(r, QStringLiteral("Time(get)"));
    // A reply that arrives but can't be parsed shows no box, as r is 0; the empty text is what
    // makes the result false.
    return r == 0 && !text.isEmpty();
}

int df3__SetClock(const QString& text)
{
    int r = 0;
    if (text.size() != 12 || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); })) {
        r = -42;
    } else {
        QString now;
        // The printer must answer a clock query before a new time is sent; the time it returns
        // isn't used.
        if (!df3__GetClock(now)) return -45;
        QByteArray cmd;
        // Starts at index 2 to leave out the century: "200703050930" is sent as
        // "07;03;05;09;30;0$c".
        for (int i = 2; i < 12; i += 2) cmd += text.mid(i, 2).toLatin1() + ";";
        r = command(cmd + "0$c", 0);
    }
    report(r, QStringLiteral("Time(set)"));
    return r;
}

int df3__CashIn(Money amount) { return cashCmd(amount); }
int df3__CashOut(Money amount) { return cashCmd(-amount); }

void df3__SpecialList()
{
    // The keys are the ones df3__Special compares with, so both places have to change together.
    fisSpecialList = {{QStringLiteral("SZUFLADA"), QStringLiteral("&Otwarcie szuflady (CTR+Spacja)")},
                      {QStringLiteral("TRANSCANCEL"), QStringLiteral("&Przerwanie transakcji")},
                      {QStringLiteral("CZAS"), QStringLiteral("&Czas na wyświetlaczu")},
                      {QStringLiteral("KWOTA"), QStringLiteral("&Kwota na wyświetlaczu")}};
}

// Runs one entry of the special list and shows a box if it fails. An unknown key does nothing.
void df3__Special(const QString& key)
{
    if (key == QLatin1String("SZUFLADA"))
        report(command("1$d", 0), QStringLiteral("Szuflada"));
    else if (key == QLatin1String("TRANSCANCEL"))
        report(cancelReceipt(), QStringLiteral("TransCancel"));
    else if (key == QLatin1String("CZAS"))
        report(displayMode(3), QStringLiteral("Pokaż/schowaj czas"));
    else if (key == QLatin1String("KWOTA"))
        report(displayMode(4), QStringLiteral("Pokaż/schowaj czas"));
}

// Prints one receipt as a chain of commands, each confirmed before the next goes out. The first
// refusal skips everything that remains and leads to the cancelling branch. True means that the
// printer accepted the closing command.
bool df3__PrintParagon(const FisReceipt& receipt, int, Money paid)
{
    forms::WaitCursor wait;
    // 1. The header texts.
    QStringList header{QStringLiteral("Wystawił: ") + receipt.operatorName,
                       QStringLiteral("Numer sys.: ") + receipt.number};
    if (!receipt.discount.isZero())
        header << QStringLiteral("W ceny wliczony rabat ") + receipt.discount.toText() + QStringLiteral("%");
    bool ok = true;
    Money total;
    const FisLine* refused = nullptr;
    {
        // 2. The header.
        QString joined;
        int n = 0;
        for (const QString& h : header) {
            // Each header line is cut to 40 characters and closed with CR. The command states how
            // many lines follow, so empty ones are left out of both the text and the count.
            const QString cut = h.left(40);
            if (cut.isEmpty()) continue;
            joined += cut + QLatin1Char('\r');
            ++n;
        }
        const QByteArray begin
            = n == 0 ? QByteArray("0$h") : "0;" + QByteArray::number(n) + "$h" + fis__ToMazovia(joined);
        ok = report(command(begin, 1), QStringLiteral("TransBegin"));
    }
    // 3. The lines.
    for (std::size_t i = 0; ok && i < receipt.lines.size(); ++i) {
        const FisLine& line = receipt.lines[i];
        const Money price = fis__GrossPrice(line);
        const Money value = pj4round(3, line.quantity * price);
        // Adds up the rounded line values, the same ones the printer receives, so that the total
        // in the closing command agrees with the lines.
        total += value;
        // Name, quantity, tax letter, price and value in the printer's order. For two pieces at
        // 3.50 in slot 2 the part after the name is CR, "2", CR, "A/3.50/7.00/".
        const QByteArray cmd = QByteArray::number(line.poz) + "$l" + fis__ToMazovia(line.name.left(40)) + CR
            + df3__BareText(line.quantity) + CR + df3__VatLetter(line.vat).toLatin1() + "/" + df3__AmountText(price)
            + "/" + df3__AmountText(value) + "/";
        ok = report(command(cmd, 1), QStringLiteral("TransLine"));
        if (!ok) refused = &line;
        fis__Wait(300);
    }
    // 4. The end.
    if (ok) {
        FisTimeout longer(s, kLongTimeout);
        // A payment smaller than the total is sent as zero instead of the amount: 5.00 paid for
        // 12.50 goes out as 0.
        const Money given = paid < total ? Money() : paid;
        const QByteArray cmd
            = "1;0$e01A" + QByteArray(1, CR) + df3__BareText(given) + "/" + df3__AmountText(total) + "/";
        ok = report(command(cmd, 1), QStringLiteral("TransEnd"));
    }
    if (!ok) {
        // 6.
        cancelReceipt();
        suiteBeep();
        if (refused) fis__RefusedLineBox(*refused);
        ib7note(QStringLiteral("Problem z drukarką, do drukarki wyłana została komenda anulowania paragonu."));
        return false;
    }
    // 5.
    fis__CheckPrintedSum(total, receipt.gross);
    return true;
}

void df3__ResetForTests()
{
    // Closing comes first, because the assignment below replaces the object through which the port
    // is reached.
    df3__ClosePort();
    s = FisPort(kNormalTimeout);
    fisStatusDF = FisStatusDF{};
}
