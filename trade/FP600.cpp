/*
 * Turns a receipt into command blocks for the printer, sends them through one shared port object
 * and turns the answers and error codes into message boxes. fp6__PrintParagon checks the printer's
 * state, begins the receipt, sends the lines, closes it and compares the sums. A step that fails
 * goes through report, which shows the cause and closes the port, and then through failed, which
 * opens it again to send the cancel. fp6__SetComm has to supply the port and a port number has to
 * be selected before the commands can work.
 */
#include "trade/FP600.h"

#include "trade/fisport.h"

#include "platform/forms/screen.h"
#include "platform/serial/serialport.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"

#include <QStringList>

namespace {

constexpr char ESC = 27, ACK = 6, NAK = 21;
// Stands for an answer other than the expected ACK. report and fp6__ErrorText treat it apart from
// the codes that FisPort has texts for.
constexpr int kWrongAnswer = -256;
constexpr int kNormalTimeout = 10000, kLongTimeout = 30000;
// The readiness test reads with a short time-out of its own: a printer answering within
// a few milliseconds after the fixed pauses passes.
constexpr int kTestTimeout = 5000;

// The one port object of the driver. The open state and the time-out live here, so a changed
// s.timeout holds for all later answers until it is set back.
FisPort s(kNormalTimeout);

// Indexed by status byte and then by bit, lowest bit first; nullptr marks a bit without a text.
// Byte 1 with the value 18 (2 + 16) gives the second and the fifth text of the second row.
const char* const kStatusTexts[4][8] = {
    {"Wpisane dane o producencie", "Wpisane dane o użytkowniku", "Moduł w trybie tylko odczyt",
     "Moduł w trybie fiskalnym (nie szkoleniowym)", nullptr, nullptr, nullptr, nullptr},
    {"Brak wolnego miejsca w bazie kontrolnej nazw i stawek", "W pamięci znajduje się dokument do wydrukowania",
     "W pamięci fiskalnej zostało mniej niż 30 rekordów do zapisania",
     "Nie został wykonany raport dobowy za poprzedni dzień sprzedaży\r\nNie można wystawić paragonu fiskalnego",
     "Błąd w pamięci CMOS (CMOS był kasowany)", "Nastąpiło zablokowanie nazwy towaru w paragonie",
     "Brak wyświetlacza klienta", "Brak komunikacji z kontrolerem drukarki"},
    {"W buforze drukowania są znaki do wydrukowania", "Brak papieru (świeci się PAPER OUT)", "Awaria drukarki",
     "Za niskie napięcie akumulatora, dalsza praca możliwa, ale proszę powiadomić serwis",
     "Nastąpiło unieważnienie paragonu", "W pamięci paragonu pozostało mniej niż 1 kB miejsca",
     "Wydruk dokumentu zatrzymany z powodu braku papieru", "Brak komunikacji z kontrolerem drukarki"},
    {"Wyświetlacz klienta LED 9 cyfr", "Wyświetlacza klienta alfanumeryczny 2x20 znaków",
     "Wyświetlacza klienta LED 9 cyfr PLUS", "Szuflada 1 zamknięta", "Szuflada 2 zamknięta", "Szuflada 3 zamknięta",
     nullptr, "Brak komunikacji z kontrolerem drukarki"},
};

const QString kPaperOut = QStringLiteral("W drukarce fiskalnej skończył się papier!");
const QString kFinishFromMenu = QStringLiteral(
    "Po założeniu nowej rolki proszę dokończyć wydruk (menu Opcje/Urządzenia fisklane/Opcje specjalne).");

bool isOpen() { return s.isOpen(); }

int send(const QByteArray& bytes) { return s.write(bytes); }

// The time-out is read at each call and divided by 1000, so 10000 becomes 10 and a value below
// 1000 would become 0.
int readChar() { return s.readChar(30, s.timeout / 1000); }

// Sends and expects ACK: 0, a send error, or the wrong-answer code.
int sendAck(const QByteArray& bytes)
{
    if (const int r = send(bytes); r != 0) return r;
    // A failed read also ends as the wrong-answer code here, unlike in beginReceipt and
    // endReceipt, which return the read error itself.
    return readChar() == ACK ? 0 : kWrongAnswer;
}

void openPort() { s.openWith(u"9600,e,8,1"); }

// Has to come before openPort, which takes no port number of its own.
void setPort(int port) { s.select(port); }

// Status byte n shown in a box when any bit is set; a read error is the result.
int showStatus(int n)
{
    int value = 0;
    if (const int r = fp6__StatusByte(n, value); r != 0) return r;
    if (value == 0) return 0;
    suiteBeep();
    fis__PlainBox(QStringLiteral("Status drukarki FP-600: ") + fp6__StatusText(n, value));
    return 0;
}

// 0 for success; otherwise the failure is shown with the status bytes 1 and 2, the port
// is closed and the result is -1.
int report(int code, const QString& operation)
{
    if (code == 0) return 0;
    // A wrong answer gets no box here; the status boxes that follow are its explanation.
    if (code != kWrongAnswer)
        fis__PlainBox(operation + QStringLiteral(": ") + QString::number(code) + QStringLiteral("\r\n")
                      + fp6__ErrorText(code));
    // Each byte is asked for up to six times, and the first successful read ends its loop, so a
    // status box appears at most once per byte. This has to precede the closing, because
    // fp6__StatusByte only returns -40 on a closed port.
    for (const int n : {1, 2})
        for (int i = 0; i < 6 && showStatus(n) != 0; ++i) { }
    fp6__ClosePort();
    return -1;
}

// Any byte received counts as an answer, not just ACK. A failure is shown and the port closed by
// report, yet the result is still 0; only a port that was closed at the start gives -40.
int cancelReceipt()
{
    if (!isOpen()) return -40;
    int r = send(QByteArray(1, ESC) + '#');
    if (r == 0) r = readChar() < 0 ? -44 : 0;
    report(r, QStringLiteral("TransBegin"));
    return 0;
}

int beginReceipt()
{
    // The answer is read only after a fixed pause. A negative read result is passed on as it is,
    // so report can name the port error.
    if (const int r = send(QByteArray(1, ESC) + '!'); r != 0) return r;
    fis__Wait(200);
    const int c = readChar();
    if (c < 0) return c;
    return c == ACK ? 0 : kWrongAnswer;
}

// Sends one goods line as a single block: name, quantity with its count of decimals, unit, price,
// VAT letter and value. For 1.5 at 4.00 the numbers are 15 with 1 decimal, 400 and 600. No answer
// is read, so only a send error is returned.
int line(const QByteArray& name, const std::pair<std::int32_t, int>& qty, const QString& unit, Money price,
         const QString& letter, Money value)
{
    QByteArray b;
    b.append(ESC).append(char(0x06)).append(char(0x20)).append(name).append('0');
    b.append(fp6__Long4(qty.first)).append(char(qty.second));
    // The unit is cut or padded to exactly four characters, as the fields after it have no
    // separators.
    b.append(fis__ToCp852(unit.left(4).leftJustified(4, QLatin1Char(' '))));
    b.append(fp6__Long4(fp6__Grosze(price)));
    b.append(ESC).append(letter.toLatin1().left(1)).append(fp6__Long4(fp6__Grosze(value)));
    const int r = send(b);
    fis__Wait(300);
    return r;
}

int endReceipt(Money total, Money discount, const QString& op, const QString& system, const QString& discountText)
{
    // Checked before anything is sent: 0 up to but not including 100 is accepted. The discount
    // changes no amount here; it only decides whether the discount text is sent as a fourth part.
    if (discount < Money() || discount >= Money::fromWhole(100)) {
        ib7msg(QStringLiteral("Błędna wielkość procentowa rabatu!"), 48);
        return -42;
    }
    QList<QByteArray> parts;
    parts << (QByteArray(1, ESC) + char(0x07) + fp6__Long4(fp6__Grosze(total)));
    parts << (QByteArray(1, ESC) + char(0x09) + '5' + fis__ToCp852(op.left(26)) + '\n');
    parts << (QByteArray(1, ESC) + char(0x09) + '<' + fis__ToCp852(system.left(32)) + '\n');
    if (discount > Money() && discount < Money::fromWhole(100))
        parts << (QByteArray(1, ESC) + char(0x09) + ';' + fis__ToCp852(discountText) + '\n');
    // The parts go out one by one with pauses, and the first send error returns before the closing
    // command, leaving the receipt open for the caller to cancel.
    for (const QByteArray& p : parts) {
        if (const int r = send(p); r != 0) return r;
        fis__Wait(50);
    }
    if (const int r = send(QByteArray(1, ESC) + '$'); r != 0) return r;
    fis__Wait(100);
    const int c = readChar();
    if (c < 0) return c;
    // Only ACK says the receipt was closed: NAK, or any other byte (noise on the line),
    // is a wrong answer.
    return c == ACK ? 0 : kWrongAnswer;
}

// Three commands, each waiting for its own ACK; the first that fails keeps the rest from being
// sent.
int drawerCmd()
{
    if (const int r = sendAck(QByteArray(1, ESC) + 'W'); r != 0) return r;
    if (const int r = sendAck(QByteArray(1, ESC) + 'X'); r != 0) return r;
    return sendAck(QByteArray(1, ESC) + 'Y');
}

int resumeCmd()
{
    if (const int r = send(QByteArray(1, ESC) + '*'); r != 0) return r;
    const int c = readChar();
    if (c < 0) return c;
    return c == ACK ? 0 : kWrongAnswer;
}

// The result is false in each case, so a failing step of fp6__PrintParagon can return it directly.
bool failed(bool reopen)
{
    // The cancel goes to the printer even when the report closed the port.
    if (reopen && !isOpen()) openPort();
    cancelReceipt();
    suiteBeep();
    ib7note(QStringLiteral("Problem z drukarką, do drukarki wyłana została komenda anulowania paragonu."));
    return false;
}

} // namespace

// --- Pure parts -----------------------------------------------------------------------------

std::int32_t fp6__Grosze(Money amount)
{
    // One grosz is Scale / 100 units, a half goes to the even grosz and the result is held within
    // 32 bits. With 10000 units to the zloty, 12.345 is 123450 units, or 1234.5 grosze, and gives
    // 1234, while 12.355 gives 1236.
    const __int128 g = money::divRoundHalfEven(amount.units(), Money::Scale / 100);
    if (g > INT32_MAX) return INT32_MAX;
    if (g < INT32_MIN) return INT32_MIN;
    return std::int32_t(g);
}

QByteArray fp6__Long4(std::int32_t value)
{
    // The unsigned copy gives negative numbers their two's complement bytes: 1234 (hex 04D2)
    // becomes D2 04 00 00 and -1 becomes four FF bytes.
    const auto u = static_cast<std::uint32_t>(value);
    QByteArray b;
    for (int i = 0; i < 4; ++i) b.append(char((u >> (8 * i)) & 0xFF));
    return b;
}

std::pair<std::int32_t, int> fp6__QtyScaled(Money q)
{
    auto clamp = [](__int128 v) { return std::int32_t(std::clamp<__int128>(v, INT32_MIN, INT32_MAX)); };
    if (q.isWhole()) return {clamp(q.units() / Money::Scale), 0};
    // Takes the fewest decimals that hold the quantity exactly. 0.125 leaves a remainder with the
    // factors 10 and 100, but 1000 gives 125 with 3 decimals; 2.5 stops at once with 25 and 1.
    std::int64_t factor = 10;
    for (int d = 1; d <= 3; ++d, factor *= 10)
        if ((q.units() * factor) % Money::Scale == 0) return {clamp(q.units() * factor / Money::Scale), d};
    return {clamp(money::divRoundHalfEven(q.units(), Money::Scale)), 0};
}

QString fp6__VatLetter(int slot)
{
    // Slots 51 to 54 share the letters of 1 to 4, and the letters do not follow the slot order.
    // Any other slot gives a blank, which keeps the length of the block in line.
    switch (slot) {
        case 1:
        case 51: return QStringLiteral("B");
        case 2:
        case 52: return QStringLiteral("A");
        case 3:
        case 53: return QStringLiteral("E");
        case 4:
        case 54: return QStringLiteral("C");
        default: return QStringLiteral(" ");
    }
}

QByteArray fp6__PadName(const QString& name)
{
    QByteArray b = fis__ToCp852(name);
    // Counts only plain letters, digits and the four signs; blanks and Polish letters do not
    // count. Dots fill the count up to 11 before the name is cut or padded to 28 bytes. "Chleb"
    // counts 5, so it gets 6 dots and then 17 blanks.
    int counted = 0;
    for (const char c : b)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == ','
            || c == '%' || c == '/')
            ++counted;
    if (counted <= 10) b.append(QByteArray(11 - counted, '.'));
    return b.left(28).leftJustified(28, ' ');
}

QString fp6__StatusText(int n, int value)
{
    QString t;
    if (n < 0 || n > 3) return t;
    // Bits without a text are skipped, so a value that is not zero can still give an empty string.
    for (int bit = 0; bit < 8; ++bit)
        if ((value & (1 << bit)) != 0 && kStatusTexts[n][bit])
            t += QStringLiteral("\r\n") + QString::fromUtf8(kStatusTexts[n][bit]);
    return t;
}

QString fp6__ErrorText(int code)
{
    if (code == kWrongAnswer) return QStringLiteral("Błędna odpowiedź drukarki na rozkaz");
    return FisPort::errorText(code);
}

// --- The driver -------------------------------------------------------------------------------

void fp6__SetComm(serial::Port* port) { s.port = port; }
bool fp6__IsOpen() { return isOpen(); }

void fp6__ClosePort() { s.close(); }

void fp6__OpenPort(int port)
{
    forms::WaitCursor wait;
    setPort(port);
    openPort();
}

int fp6__StatusByte(int n, int& value)
{
    static const char kRequest[4] = {'[', 'T', 'U', 'V'};
    // A wrong number shows a message and returns 0 with value untouched, so callers set value to 0
    // beforehand.
    if (n < 0 || n > 3) {
        ib7msg(QStringLiteral("Nieprawidłowy numer żądanego bajtu statusu"), 48);
        return 0;
    }
    if (!isOpen()) return -40;
    if (const int r = send(QByteArray(1, ESC) + kRequest[n]); r != 0) return r;
    if (n > 0) fis__Wait(100);
    // The answer is two bytes, ACK and then the status. A missing ACK is a wrong answer, a missing
    // second byte is -44.
    if (readChar() != ACK) return kWrongAnswer;
    const int c = readChar();
    if (c < 0) return -44;
    value = c;
    return 0;
}

bool fp6__TestPort(int port)
{
    forms::WaitCursor wait;
    if (!s.openOn(port, openPort)) return false;
    s.timeout = kTestTimeout;
    int b1 = 0, b2 = 0;
    // Byte 1 rejects the printer only when both bits are set: 144 (16 + 128) fails, 16 alone
    // passes. For byte 2 the single bit 32 is enough.
    if (fp6__StatusByte(1, b1) != 0 || ((b1 & 16) != 0 && (b1 & 128) != 0)) return false;
    if (fp6__StatusByte(2, b2) != 0 || (b2 & 32) != 0) return false;
    s.timeout = kNormalTimeout;
    return true;
}

// The options and the paid amount are not used by this driver. Refusals before beginReceipt return
// a plain false without a cancel, since no receipt has been begun; failures after it go through
// failed.
bool fp6__PrintParagon(const FisReceipt& receipt, int, Money)
{
    forms::WaitCursor wait;
    // An earlier failure may have closed the port; it is opened again with the port number
    // selected before.
    if (!isOpen()) openPort();
    const QString system = QStringLiteral("SYSTEMOWY: ") + receipt.number;
    const QString discountText = receipt.discount.isZero()
        ? QString()
        : QStringLiteral("(Wliczony rabat ") + receipt.discount.toText() + QStringLiteral("%)");
    // 2. The printer's state before the receipt.
    int b1 = 0, b2 = 0;
    int r = fp6__StatusByte(1, b1);
    if (r == 0) r = fp6__StatusByte(2, b2);
    if (r != 0) {
        report(r, QStringLiteral("TransBegin"));
        return failed(true);
    }
    // The waiting document is left in the printer for the user to finish from the menu.
    if ((b1 & 2) != 0) {
        ib7msgSized(
            QStringLiteral("W buforze drukarki fiskalnej znajduje się dokument do wydrukowania!\r\nProszę dokończyć "
                           "wydruk (menu Opcje/Urządzenia fisklane/Opcje specjalne)."),
            64, 0, 1500);
        return false;
    }
    // Both bits together have to be tested before the single ones, or the value 3 would get a
    // message that covers only half of the state.
    if ((b2 & 3) == 3) {
        ib7msgSized(kPaperOut + QStringLiteral("\r\n") + kFinishFromMenu, 64, 0, 1500);
        return false;
    }
    if ((b2 & 1) != 0) {
        ib7msgSized(QStringLiteral("W buforze drukarki są dane do wydrukowania!!!\r\nProszę dokończyć wydruk (menu "
                                   "Opcje/Urządzenia fisklane/Funkcje specjalne)."),
                    64, 0, 1500);
        return false;
    }
    if ((b2 & 2) != 0) {
        ib7msg(kPaperOut + QStringLiteral("\r\nProszę założyć nową rolkę."), 64);
        return false;
    }
    // 3.
    if (report(beginReceipt(), QStringLiteral("TransBegin")) != 0) return failed(true);
    fis__Wait(500);
    // 4.
    Money total;
    for (const FisLine& l : receipt.lines) {
        const Money price = fis__GrossPrice(l);
        const __int128 units = (l.quantity * price).units();
        // quantity x price x 100 + 0.001 rounded to a whole number of grosze (a half to the even one).
        const Money value
            = Money::fromUnits(std::int64_t(money::divRoundHalfEven(units * 100 + 10, Money::Scale)) * 100);
        // Adds the rounded values, so the total sent at the end equals the sum of the line values
        // already sent.
        total += value;
        if (report(line(fp6__PadName(l.name), fp6__QtyScaled(l.quantity), l.unit, price, fp6__VatLetter(l.vat), value),
                   QStringLiteral("TransLine"))
            != 0)
            return failed(true);
    }
    // 5.
    int end = 0;
    {
        // The block ends the life of this object before report asks for the status bytes.
        FisTimeout longer(s, kLongTimeout);
        end = endReceipt(total, receipt.discount, receipt.operatorName, system, discountText);
    }
    if (report(end, QStringLiteral("TransEnd")) != 0) return failed(true);
    fis__Wait(1000);
    // The receipt is already closed by ACK, so lack of paper returns false without a cancel. A
    // status byte that cannot be read does not turn the result into a failure.
    if (fp6__StatusByte(2, b2) == 0) {
        if ((b2 & 3) == 3) {
            ib7msg(kPaperOut + QStringLiteral("\r\n") + kFinishFromMenu, 64);
            return false;
        }
        if ((b2 & 2) != 0) {
            ib7msg(kPaperOut + QStringLiteral("\r\nProszę założyć nową rolkę."), 64);
            return false;
        }
    }
    // 6.
    fis__CheckPrintedSum(total, receipt.gross);
    return true;
}

int fp6__OpenDrawer() { return report(drawerCmd(), QStringLiteral("Szuflada")); }

int fp6__DisplayText(const QString& text)
{
    // The text stands between ESC R and ESC S. No answer is read, so the result is that of the
    // sending alone.
    return send(QByteArray(1, ESC) + 'R' + fis__ToCp852(text) + QByteArray(1, ESC) + 'S');
}

void fp6__SpecialList()
{
    // The key texts have to stay the same as those fp6__Special compares with.
    fisSpecialList = {{QStringLiteral("SZUFLADA"), QStringLiteral("&Otwarcie szuflady (CTR+Spacja)")},
                      {QStringLiteral("WYDRUK"), QStringLiteral("&Wznowienie przerwanego wydruku")},
                      {QStringLiteral("ANULUJ"), QStringLiteral("&Anulowanie wydruku paragonu")}};
}

void fp6__Special(const QString& key)
{
    if (key == QLatin1String("SZUFLADA")) {
        if (report(drawerCmd(), QStringLiteral("Szuflada")) != 0) ib7msg(QStringLiteral("Błąd otwarcia szuflady"), 48);
    } else if (key == QLatin1String("WYDRUK")) {
        if (report(resumeCmd(), QStringLiteral("Ponów wydruk")) != 0) ib7msg(QStringLiteral("Ponowny wydruk"), 48);
    } else if (key == QLatin1String("ANULUJ")) {
        // Has no box of its own here, as cancelReceipt already reports its failures.
        cancelReceipt();
    }
}

void fp6__ResetForTests()
{
    // Closed first, because the assignment replaces the object that holds the open port, along
    // with the pointer set by fp6__SetComm.
    fp6__ClosePort();
    s = FisPort(kNormalTimeout);
}
