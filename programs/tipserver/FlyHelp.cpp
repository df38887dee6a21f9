/*
 * Holds the shared state of the tip server and what works on it: requests, the balloon file, the
 * settings and the placing. Text comes in through flh7command; one with a comma goes to flh7popup,
 * which parses it, switches to the program's file, checks whether the balloon may show and hands
 * over to flh7show. Records are kept in a table indexed by their number, read by flhDecode and
 * written by flhEncode. Changes gather in memory under the changed mark until flh7saveFile runs,
 * on a switch of file, from the editor or in flh7end. The geometry functions ask the screen
 * through g_screen, whose functions can be replaced.
 */
#include "programs/tipserver/FlyHelp.h"

#include "programs/tipserver/FlyFrm.h"

#include "ui/MV_PLGUT.h"
#include "ui/MV_TIMER.h"
#include "ui/MV_UTILS.h"

#include "platform/forms/colors.h"
#include "platform/forms/screen.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"
#include "platform/text/winpath.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>

const QString kFlhSection = QStringLiteral("Rozlepiacz dymków");

namespace {

// Made by the first flh() call; go through flh() and not through this pointer.
FlhState* g_state = nullptr;
FlhScreen g_screen;
std::function<void()> g_exit;

// The leading number of a setting's value ("12abc" is 12, "abc" 0), as the old
// conversion reads it.
long long leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
    while (i < t.size() && t[i].isDigit()) ++i;
    bool ok = false;
    const long long v = t.left(i).toLongLong(&ok);
    // Also 0 when there is no digit or the number does not fit in 64 bits.
    return ok ? v : 0;
}

// The number as the platform's conversion writes it: a blank before numbers of 0 and up.
QString numberText(long long v) { return v < 0 ? QString::number(v) : QStringLiteral(" ") + QString::number(v); }

// Reads the file's values one after another, low byte first. Each read checks the bytes left and
// returns false when they run out. It holds a reference, so the byte array must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& b) : b_(b) { }
    bool has(qsizetype n) const { return pos_ + n <= b_.size(); }
    bool i16(int16& v)
    {
        if (!has(2)) return false;
        // The bytes 2C 01 give 300, and FF FF give -1.
        v = int16(std::uint16_t(std::uint8_t(b_[pos_])) | std::uint16_t(std::uint8_t(b_[pos_ + 1])) << 8);
        pos_ += 2;
        return true;
    }
    bool f32(float& v)
    {
        if (!has(4)) return false;
        std::uint32_t u = 0;
        // Builds the 32 bits from the highest byte down, whatever the machine's own byte order;
        // memcpy then takes them as a float without converting the value.
        for (int i = 3; i >= 0; --i) u = (u << 8) | std::uint8_t(b_[pos_ + i]);
        std::memcpy(&v, &u, 4);
        pos_ += 4;
        return true;
    }
    bool text(QString& v)
    {
        int16 n = 0;
        if (!i16(n)) return false;
        // The length is unsigned: the bytes 40 9C mean 40000, not -25536. On a text cut short the
        // length is already used up, so reading must stop after a false.
        const int len = std::uint16_t(n);
        if (!has(len)) return false;
        v = cp1250::toUnicode(b_.constData() + pos_, std::size_t(len));
        pos_ += len;
        return true;
    }

private:
    const QByteArray& b_;
    qsizetype pos_ = 0;
};

// Writes the low 16 bits, low byte first: -1 becomes FF FF. Lengths up to 65535 pass through here
// as well.
void putI16(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}
void putF32(QByteArray& out, float f)
{
    std::uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i) out.append(char((u >> (8 * i)) & 0xFF));
}
void putText(QByteArray& out, const QString& t)
{
    QByteArray bytes = cp1250::fromUnicode(t);
    // The length field has 16 bits, so a longer text is cut to 65535 bytes.
    if (bytes.size() > 0xFFFF) bytes.truncate(0xFFFF);
    putI16(out, int(bytes.size()));
    out.append(bytes);
}

// The order of the fields is the file's format and must match flhEncode. The chain stops at the
// first value that cannot be read, which leaves rec half filled, so it must not be used after a
// false.
bool readRecord(Reader& r, bool withNumber, FlhRecord& rec)
{
    int16 on = 0;
    if (withNumber && !r.i16(rec.number)) return false;
    if (!r.i16(on) || !r.text(rec.title) || !r.f32(rec.width) || !r.text(rec.text) || !r.f32(rec.extWidth)
        || !r.f32(rec.extHeight) || !r.i16(rec.colourSet) || !r.i16(rec.buttons) || !r.i16(rec.placement)
        || !r.f32(rec.pointerX) || !r.f32(rec.pointerY))
        return false;
    rec.on = on != 0;
    return true;
}

// highest is an index, not a count: 10 gives 11 records.
void emptyTable(int highest) { flh().table.assign(std::size_t(std::max(highest, 0)) + 1, FlhRecord{}); }

} // namespace

FlhState& flh()
{
    if (!g_state) {
        // Assigned before flhDefaultColours(), which calls flh() itself and would otherwise never
        // come to an end.
        g_state = new FlhState;
        flhDefaultColours();
    }
    return *g_state;
}

// References taken from flh() before this call are dead after it.
void flhResetForTests()
{
    delete g_state;
    g_state = nullptr;
    g_screen = FlhScreen{};
    g_exit = nullptr;
}

// --- Requests ------------------------------------------------------------------------------

FlhRequest flhParseRequest(const QString& text)
{
    FlhRequest r;
    auto item = [&](int n) { return ut7item(text, n); };
    auto num = [&](int n) { return ut7itemVal(text, n); };
    // Turning a double that is out of range into an integer is undefined in C++, so it is limited
    // first: a number of 40000 becomes 32767.
    auto clamp16 = [](double v) { return int16(std::clamp(v, -32768.0, 32767.0)); };
    r.program = item(1);
    r.number = clamp16(num(2));
    r.left = num(3);
    r.top = num(4);
    r.width = num(5);
    r.height = num(6);
    r.extension = item(7);
    // Item 8 is skipped; the mode is the ninth.
    r.mode = std::int32_t(std::clamp(num(9), -2147483648.0, 2147483647.0));
    r.form = clamp16(num(10));
    r.extra = item(11);
    return r;
}

// The name becomes part of a path in the help folder, so separators, a colon, ".." and control
// characters are refused, and so is an empty name.
bool flhPlainName(const QString& name)
{
    if (name.isEmpty()) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return false;
    if (name.contains(QLatin1String(".."))) return false;
    for (QChar c : name)
        if (c.unicode() < 32) return false;
    return true;
}

// --- The file --------------------------------------------------------------------------------

bool flhDecode(const QByteArray& bytes, FlhTable& table)
{
    // The magic is read and not compared: 5 bytes, then count and format.
    if (bytes.size() < 5) return false;
    const QByteArray body = bytes.mid(5);
    Reader rest(body);
    int16 count = 0, format = 0;
    if (!rest.i16(count) || !rest.i16(format) || count < 0) return false;
    // count is the highest number, so 10 means 11 places. The result is built aside and moved to
    // the caller at the end; a false leaves the caller's table as it was.
    FlhTable t(std::size_t(count) + 1);
    for (int i = 0; i <= count; ++i) {
        FlhRecord rec;
        if (!readRecord(rest, format != 1, rec)) break; // the end of the file, or a record cut short
        // Format 1 stores no numbers and goes by position. In other formats the record says its
        // own place.
        int pos = format == 1 ? i : rec.number;
        if (pos < 0) continue; // a record of no number is dropped
        // A record numbered 40 in a table of 11 grows it to 41. Of two records with the same
        // number the later one stays.
        if (std::size_t(pos) >= t.size()) t.resize(std::size_t(pos) + 1);
        rec.number = int16(pos);
        t[std::size_t(pos)] = rec;
    }
    table = std::move(t);
    return true;
}

// Tells a record nobody has named: at position 5 both "Opis 5" and an empty title count, while
// "Opis 5" at position 6 is a real title.
bool flhDefaultTitle(const QString& title, int position)
{
    if (title.isEmpty()) return true;
    const QString n = QString::number(position);
    return title == QStringLiteral("Temat ") + n || title == QStringLiteral("Opis ") + n;
}

// Writes format 2, where each record carries its number, so those with a default title can be left
// out and the gaps come back as empty records. The count in the header is the highest number and
// not how many records follow; flhDecode stops at the end of the data.
QByteArray flhEncode(const FlhTable& table)
{
    QByteArray out("VQFLH");
    // Limited to what the 16-bit count can hold. An empty table gives -1 here, so the loop does
    // not run and a count of 0 is written.
    const int count = std::min<int>(int(table.size()) - 1, 32767);
    putI16(out, std::max(count, 0));
    putI16(out, 2);
    for (int i = 0; i <= count; ++i) {
        const FlhRecord& rec = table[std::size_t(i)];
        if (flhDefaultTitle(rec.title, i)) continue;
        putI16(out, i);
        putI16(out, rec.on ? -1 : 0);
        putText(out, rec.title);
        putF32(out, rec.width);
        putText(out, rec.text);
        putF32(out, rec.extWidth);
        putF32(out, rec.extHeight);
        putI16(out, rec.colourSet);
        putI16(out, rec.buttons);
        putI16(out, rec.placement);
        putF32(out, rec.pointerX);
        putF32(out, rec.pointerY);
    }
    return out;
}

// --- Settings ----------------------------------------------------------------------------

void flhDefaultOptions()
{
    FlhState& s = flh();
    s.override = 0;
    s.which = 2;
    s.delay = 1000;
}

void flhDefaultColours()
{
    using forms::rgb;
    const std::uint32_t black = rgb(0, 0, 0), white = rgb(255, 255, 255);
    const FlhColours sets[8] = {
        {rgb(255, 255, 192), black, white, rgb(128, 128, 0)},
        {rgb(0, 255, 255), black, white, rgb(0, 128, 128)},
        {white, black, white, rgb(192, 192, 192)},
        {rgb(255, 255, 224), black, white, rgb(192, 192, 192)},
        {rgb(192, 192, 192), black, white, rgb(128, 128, 128)},
        {rgb(128, 0, 0), white, rgb(255, 0, 0), black},
        {rgb(0, 128, 0), white, rgb(0, 255, 0), black},
        {rgb(0, 0, 128), white, rgb(0, 0, 255), black},
    };
    // The index is the number kept in a record's colourSet.
    for (int i = 0; i < 8; ++i) flh().colours[i] = sets[i];
}

QString flhIniPath() { return pl7programFolder() + QStringLiteral("/Solvshell.ini"); }

// A missing or empty value leaves the setting as it is, so defaults must be in place before this
// is called.
void flhReadSettings()
{
    FlhState& s = flh();
    const QString file = flhIniPath();
    auto value = [&](const char* key) { return ini::readString(file, kFlhSection, QLatin1String(key)).trimmed(); };
    QString v = value("PodkatalogPomocy");
    if (!v.isEmpty()) s.helpFolder = v;
    v = value("SHELL");
    if (!v.isEmpty()) s.shell = v;
    v = value("Param1");
    if (!v.isEmpty()) s.override = int16(leadingNumber(v));
    v = value("Param2");
    if (!v.isEmpty()) s.which = int16(leadingNumber(v));
    v = value("Param3");
    if (!v.isEmpty()) s.delay = std::int32_t(leadingNumber(v));
    flhReadActive();
}

// Balloons are on unless the value is 0 or "no" in any case; a missing key counts as 1.
// flhSwitchFile reads it again on each change of file, so a change in the settings file works
// without a restart.
void flhReadActive()
{
    const QString v
        = ini::readString(flhIniPath(), QStringLiteral("MIRVA"), QStringLiteral("FLHActive"), QStringLiteral("1"))
              .trimmed();
    flh().active = !(v == QLatin1String("0") || v.toUpper() == QLatin1String("NO"));
}

void flhWriteSettings()
{
    FlhState& s = flh();
    const QString file = flhIniPath();
    ini::writeString(file, kFlhSection, QStringLiteral("SHELL"), s.shell);
    ini::writeString(file, kFlhSection, QStringLiteral("PodkatalogPomocy"), s.helpFolder);
    // Written with the leading blank of numberText, which flhReadSettings trims off again.
    ini::writeString(file, kFlhSection, QStringLiteral("Param1"), numberText(s.override));
    ini::writeString(file, kFlhSection, QStringLiteral("Param2"), numberText(s.which));
    ini::writeString(file, kFlhSection, QStringLiteral("Param3"), numberText(s.delay));
}

// --- The balloon file --------------------------------------------------------------------

QString flhFilePath(const QString& program, const QString& extension)
{
    const QString folder = winpath::resolve(flh().helpFolder, pl7programFolder());
    const QString name = program + QLatin1Char('.') + extension;
    const QString found = winpath::findInFolder(folder, name);
    return found.isEmpty() ? folder + QLatin1Char('/') + name : found;
}

// Loads the file into the shared table. One that cannot be opened or has no valid header gives a
// table of 11 empty records and puts the options and colours back to their defaults. The path is
// taken over either way.
void flh7readFile(const QString& path)
{
    FlhState& s = flh();
    QFile f(path);
    bool ok = f.open(QIODevice::ReadOnly);
    if (ok) ok = flhDecode(f.readAll(), s.table);
    if (!ok) {
        emptyTable(10);
        flhDefaultOptions();
        flhDefaultColours();
    }
    s.changed = false;
    s.path = path;
}

// Does nothing unless changed is set, so callers that edit the table must set it.
void flh7saveFile(const QString& path)
{
    FlhState& s = flh();
    if (!s.changed) return;
    forms::WaitCursor hourglass;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The new file is written whole beside the old one and then renamed over it: a write
    // that fails leaves the old texts as they were.
    const QByteArray bytes = flhEncode(s.table);
    const QString temp = path + QStringLiteral(".new");
    QFile out(temp);
    bool ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (ok) ok = out.write(bytes) == bytes.size();
    if (ok) ok = out.flush();
    // Kept before close(), which can alter the file's error; a failure that first shows in closing
    // is picked up below.
    QString why = out.errorString();
    out.close();
    if (ok && out.error() != QFileDevice::NoError) {
        ok = false;
        why = out.errorString();
    }
    // The system's rename replaces an existing file in one step, while QFile::rename refuses when
    // the target exists.
    if (ok && ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        ok = false;
        why = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!ok) {
        // The half-made file goes away and changed stays set, so a later save tries again.
        QFile::remove(temp);
        showPlainMessage(path + QStringLiteral("\r\n") + why);
        return;
    }
    s.changed = false;
}

// Fills record number with starting values and grows the table if needed; a record already there
// is overwritten. A negative number is ignored. References into the table may be dead afterwards.
void flh7newTopic(int number, const QString& title, double width)
{
    FlhState& s = flh();
    if (number < 0) return;
    if (std::size_t(number) >= s.table.size()) s.table.resize(std::size_t(number) + 1);
    FlhRecord& r = s.table[std::size_t(number)];
    r.number = int16(number);
    r.on = true;
    // At least 500: a width of 300 is stored as 500.
    r.width = float(std::max(width, 500.0));
    r.title = title;
    r.text = QStringLiteral("...");
    r.extWidth = 3000;
    r.extHeight = 3000;
    // 1 + 2 + 4, the switch, the edit and the options button. The placement of 0 means right of
    // and below the control, collapsed.
    r.buttons = 7;
    r.placement = 0;
    r.pointerX = 150;
    r.pointerY = 150;
}

// Makes the request's file the current one and sees that its record exists. False means that the
// names were refused, and then nothing has changed. Names are compared without case, so "Edit" and
// "EDIT" keep the loaded table.
bool flhSwitchFile(const FlhRequest& request)
{
    FlhState& s = flh();
    const QString ext = request.extension.isEmpty() ? QStringLiteral("FLH") : request.extension;
    if (!flhPlainName(request.program) || !flhPlainName(ext)) return false;
    if (request.program.compare(s.program, Qt::CaseInsensitive) != 0
        || ext.compare(s.extension, Qt::CaseInsensitive) != 0) {
        // Must come before the new file is read, which replaces the table and clears the changed
        // mark.
        if (!s.program.isEmpty() && QFileInfo::exists(s.path)) flh7saveFile(s.path);
        const QString path = flhFilePath(request.program, ext);
        if (QFileInfo::exists(path)) {
            flh7readFile(path);
        } else {
            // A program without a file gets a table in memory that reaches the asked number;
            // nothing is written here.
            emptyTable(request.number);
            s.changed = false;
            s.path = path;
        }
        s.program = request.program;
        s.extension = ext;
        flhReadActive();
    }
    if (request.number >= 0) {
        // The title is a default one, so such a record shows on the screen but stays out of the
        // file until it is renamed.
        if (std::size_t(request.number) >= s.table.size() || s.table[std::size_t(request.number)].empty())
            flh7newTopic(request.number, QStringLiteral("Opis ") + QString::number(request.number), 3000);
    }
    return true;
}

// --- The screen ------------------------------------------------------------------------------

void flhSetScreen(FlhScreen screen) { g_screen = std::move(screen); }

// A replaced pointer function must use the same unit as the request's rectangles, since
// flhPointerInHot compares the two.
QPoint flhPointer()
{
    if (g_screen.pointer) return g_screen.pointer();
    int x = 0, y = 0;
    ut7cursorPos(&x, &y);
    return QPoint(x, y);
}

QSize flhScreenSize()
{
    if (g_screen.size) return g_screen.size();
    return QSize(forms::Screen::width(), forms::Screen::height());
}

int flhPixel()
{
    if (g_screen.pixel) return g_screen.pixel();
    return forms::Screen::twipsPerPixelX();
}

// strict leaves out the border itself; otherwise the border counts as inside.
bool flhPointerInHot(bool strict)
{
    const QRect& h = flh().hot;
    const QPoint p = flhPointer();
    // Worked out by hand because QRect::right() is one less: for x = 100 and width 50 the edge
    // here is 150, not 149.
    const int right = h.x() + h.width(), bottom = h.y() + h.height();
    if (strict) return p.x() > h.x() && p.x() < right && p.y() > h.y() && p.y() < bottom;
    return p.x() >= h.x() && p.x() <= right && p.y() >= h.y() && p.y() <= bottom;
}

// --- Form and placement ------------------------------------------------------------------

int flh7formFlags(const FlhRecord& record, int16 requestForm)
{
    const FlhState& s = flh();
    bool extended;
    if ((requestForm & 3) != 0) {
        extended = (requestForm & 3) >= 2;
    } else if (s.override & 8) {
        extended = false;
    } else if (s.override & 16) {
        extended = true;
    } else {
        extended = (record.placement & 8) != 0;
    }
    // The override replaces the three place bits together: 5 over a record's 2 gives 5, not 7.
    // Zero means that there is none.
    const int bits = (s.override & 7) != 0 ? (s.override & 7) : (record.placement & 7);
    return bits | (extended ? 8 : 0);
}

// Finds the window's corner and the arrow's for a balloon of w by h. flags says which side is
// wanted; where there is no room the side is changed, and the returned flags tell the one used.
FlhPlacement flhPlace(int flags, const QRect& control, double px, double py, int w, int h, bool noArrow,
                      QSize pointerSize)
{
    FlhPlacement p;
    const QSize screen = flhScreenSize();
    const int sw = screen.width(), sh = screen.height(), pixel = flhPixel();
    const double x = control.x(), y = control.y(), cw = control.width(), ch = control.height();
    // Bit 4 ignores the control and takes a corner of the screen, one pixel in, with no arrow.
    // Without bit 1 a width of 3000 on a screen of 15360 starts at 15360 - 3000 - 15 = 12345.
    if (flags & 4) {
        p.left = (flags & 1) ? pixel : sw - w - pixel;
        p.top = (flags & 2) ? pixel : sh - h - pixel;
        p.flags = flags;
        p.arrow = 6;
        return p;
    }
    // One axis: the near position (right of or below the control) and the far one.
    auto axis = [&](int bit, double start, double size, double offset, int extent, int screenExtent) {
        const double nearPos = start + size - offset;
        const double farPos = start - extent + offset;
        if (!(flags & bit)) {
            // With a screen of 15360, extent 3000 and offset 150, a control at 14000 of size 500
            // has its near place at 14350, which would end at 17350. As 14000 is not below 12360
            // either, the side changes and the far place is 14000 - 3000 + 150 = 11150.
            if (nearPos + extent <= screenExtent) return nearPos;
            // A control at 12000 still leaves its start clear of 12360, so the balloon is pushed
            // back to 12345 and keeps its side.
            if (start < screenExtent - extent) return double(screenExtent - extent - pixel);
            flags |= bit;
            return farPos;
        }
        if (farPos >= 0) return farPos;
        // A control from 2000 to 3500 has its far place at -850. As 3000 is less than 3500, the
        // balloon goes to the screen's edge; a larger one changes to the near side.
        if (extent < start + size) return double(pixel);
        flags &= ~bit;
        return nearPos;
    };
    // Both calls may change flags, so flags, arrow and pointer are filled in after them.
    p.left = int(std::lround(axis(1, x, cw, px, w, sw)));
    p.top = int(std::lround(axis(2, y, ch, py, h, sh)));
    p.flags = flags;
    p.arrow = noArrow ? 6 : (flags & 3);
    // A balloon left of its control has the arrow on its own right side, and one above it has the
    // arrow at the bottom, so the arrow stands next to the control.
    p.pointerLeft = (flags & 1) ? w - pointerSize.width() : 0;
    p.pointerTop = (flags & 2) ? h - pointerSize.height() : 0;
    return p;
}

// --- Commands ------------------------------------------------------------------------------

void flh7command(const QString& text)
{
    FlhState& s = flh();
    // The comma tells a request from a command word.
    if (text.contains(QLatin1Char(','))) {
        // The user is on the balloon or its control, so a new request must not take the balloon
        // away. The border does not count as inside here.
        if (flyFrmShown() && !s.lock && flhPointerInHot(true)) return;
        flh7popup(text);
        return;
    }
    const QString word = text.trimmed().toUpper();
    // These three stand before the lock check: UNLOCK has to work while locked, and FASTHIDE hides
    // in any case.
    if (word == QLatin1String("LOCK")) {
        s.lock = true;
        return;
    }
    if (word == QLatin1String("UNLOCK")) {
        s.lock = false;
        return;
    }
    if (word == QLatin1String("FASTHIDE")) {
        flyHide();
        return;
    }
    if (s.lock) return;
    if (word == QLatin1String("UNLOAD")) {
        flyUnload();
    } else if (word == QLatin1String("CLOSE")) {
        flyUnload();
        flhExit();
    } else if (!flhPointerInHot(false)) {
        flyHide(); // "HIDE" and any other word
    }
}

void flh7popup(const QString& requestText)
{
    FlhState& s = flh();
    const FlhRequest r = flhParseRequest(requestText);
    // 1. and 2.
    if (r.mode == 0) {
        if (s.lock) return;
        const QRect control(int(std::lround(r.left)), int(std::lround(r.top)), int(std::lround(r.width)),
                            int(std::lround(r.height)));
        s.hot = control;
        if (!flhPointerInHot(false)) return;
    }
    // 3.
    if (!flhSwitchFile(r)) return;
    // 4.
    if (r.number < 0 || std::size_t(r.number) >= s.table.size()) return;
    const FlhRecord& rec = s.table[std::size_t(r.number)];
    // which = 2 shows all balloons and 1 those switched on; any other value shows none.
    if (!(s.active && (s.which == 2 || (s.which == 1 && rec.on)))) return;
    // 5.
    tim7delAction(QStringLiteral("COUNTHIDE"));
    tim7delAction(QStringLiteral("SPYMOUSE"));
    tim7delAction(QStringLiteral("BLINK"));
    // A request for 0 still switches the file and stops the timed actions, but shows nothing.
    if (r.number <= 0) return;
    // Stored once the request has passed the checks; flh7show and flh7place read it from here.
    s.request = r;
    s.number = r.number;
    flh7show();
}

// Ends the server with its work saved. The file and the settings must be written before flhExit(),
// which by default does not return.
void flh7end()
{
    FlhState& s = flh();
    if (!s.path.isEmpty()) flh7saveFile(s.path);
    flyUnload();
    flhWriteSettings();
    flhExit();
}

void flhSetExit(std::function<void()> exit) { g_exit = std::move(exit); }

void flhExit()
{
    if (g_exit) {
        // A function set here may return, so flhExit() can come back to its caller.
        g_exit();
        return;
    }
    // _Exit runs no destructors and no exit handlers and need not write out buffered output, so
    // the C streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(0);
}
