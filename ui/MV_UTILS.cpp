/*
 * Collects helpers for Tags and comma lists, INI values, packed numbers, waits, window placement,
 * a window update lock, cursor movement and the single-instance check. The text helpers build on
 * one another: a section comes out of a Tag, an item out of the section, and ut7val makes a number
 * of the item. Window showing runs through ut7setWindowPos, which ut7showFormEx and the topmost
 * functions call with ready-made flags. The own section, the remembered geometry and the locked
 * form with its count are kept between calls, so calls of ut7lockUpdate and ut7unlockUpdate have
 * to pair up.
 */
#include "ui/MV_UTILS.h"

#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/formseam.h"

#include <QWidget>
#include "platform/forms/forms.h"

#include "platform/system/sysclock.h"
#include "platform/system/sysinfo.h"
#include "platform/text/cp1250.h"
#include "platform/text/ini.h"

#include <QApplication>
#include <QCursor>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLockFile>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// --- Tags ---------------------------------------------------------------------

QString ut7tagPrefix(const QString& tag)
{
    qsizetype lt = tag.indexOf(QLatin1Char('<'));
    return (lt < 0 ? tag : tag.left(lt)).trimmed();
}

namespace {
// Start of the first section of key, and the position of its closing ">"; -1 when absent.
bool findSection(const QString& tag, const QString& key, qsizetype* start, qsizetype* close)
{
    // The match is a plain prefix: key "P" also finds "<PX 1>", as the character after the key is
    // not checked. A section without its ">" counts as absent, and start and close are then left
    // untouched.
    if (key.isEmpty()) return false;
    qsizetype s = tag.indexOf(QLatin1Char('<') + key);
    if (s < 0) return false;
    qsizetype c = tag.indexOf(QLatin1Char('>'), s);
    if (c < 0) return false;
    *start = s;
    *close = c;
    return true;
}
} // namespace

QString ut7tagSection(const QString& tag, const QString& key)
{
    qsizetype s = 0, c = 0;
    if (!findSection(tag, key, &s, &c)) return QString();
    // s stands on the "<", so the text begins after it and the key. For "<M 0,2>" and key "M",
    // from is 2 and c is 6; the four characters " 0,2" are trimmed to "0,2".
    qsizetype from = s + 1 + key.size();
    qsizetype len = c - from;
    if (len <= 0) return QString();
    // "<C=OK>" reads "=OK": the "=" of a command is part of its text.
    return tag.mid(from, len).trimmed();
}

QString ut7tagSectionStar(const QString& tag, const QString& key)
{
    // The star form ends at "*>", so its text may itself contain ">". It needs a blank after the
    // key. Once opened, a star section without "*>" gives an empty string and does not fall back
    // to the plain form.
    const QString open = QStringLiteral("<*") + key + QLatin1Char(' ');
    qsizetype s = tag.indexOf(open);
    if (s < 0) return ut7tagSection(tag, key);
    qsizetype from = s + open.size();
    qsizetype e = tag.indexOf(QStringLiteral("*>"), from);
    if (e < 0) return QString();
    return tag.mid(from, e - from).trimmed();
}

bool ut7tagHas(const QString& tag, const QString& key)
{
    // Unlike ut7tagSection, this needs no closing ">" and tells an empty section from an absent
    // one.
    return !key.isEmpty() && tag.contains(QLatin1Char('<') + key);
}

QString ut7tagWithoutSection(const QString& tag, const QString& key)
{
    qsizetype s = 0, c = 0;
    if (!findSection(tag, key, &s, &c)) return tag;
    QString t = tag;
    // The + 1 takes the closing ">" along. Only the first match goes; a second section with the
    // same key stays.
    t.remove(s, c - s + 1);
    return t;
}

QString ut7tagWithSection(const QString& tag, const QString& text)
{
    QString t = text;
    while (!t.isEmpty() && t.front().isSpace()) t.remove(0, 1);
    if (t.isEmpty()) return tag;
    // The key is just the first character of the text. Setting "K KEY_F4" removes the first
    // section that begins "<K", whatever follows the letter, and appends "<K KEY_F4>", so a
    // replaced section moves to the end of the Tag.
    return ut7tagWithoutSection(tag, t.left(1)) + QLatin1Char('<') + t + QLatin1Char('>');
}

// --- Comma items ------------------------------------------------------------------

QString ut7itemBy(const QString& text, int n, const QString& separator)
{
    // Items count from 1: item 2 of "a, b,c" is "b". A missing item and an empty one both give an
    // empty string, so a caller cannot tell them apart.
    if (n < 1 || separator.isEmpty()) return QString();
    qsizetype from = 0;
    for (int i = 1; i < n; ++i) {
        qsizetype p = text.indexOf(separator, from);
        if (p < 0) return QString();
        from = p + separator.size();
    }
    qsizetype end = text.indexOf(separator, from);
    return (end < 0 ? text.mid(from) : text.mid(from, end - from)).trimmed();
}

QString ut7item(const QString& text, int n) { return ut7itemBy(text, n, QStringLiteral(",")); }

QString ut7itemRest(const QString& text, int n)
{
    if (n < 1) return QString();
    qsizetype from = 0;
    for (int i = 1; i < n; ++i) {
        qsizetype p = text.indexOf(QLatin1Char(','), from);
        if (p < 0) return QString();
        from = p + 1;
    }
    // The commas after item n stay in the result: from item 2 on, "a,b,c" gives "b,c".
    return text.mid(from).trimmed();
}

double ut7val(const QString& text)
{
    // Leading blanks, a sign, digits, one decimal point; nothing else counts.
    qsizetype i = 0, n = text.size();
    while (i < n && text[i].isSpace()) ++i;
    bool neg = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        neg = text[i] == QLatin1Char('-');
        ++i;
    }
    // scale is 0 before the decimal point and afterwards the weight of the next digit. "-12.5x"
    // builds 12, adds 5 * 0.1, stops at "x" and gives -12.5. A second point also stops the
    // reading, so "1.2.3" is 1.2. Text without a digit gives 0.
    double v = 0, scale = 0;
    bool any = false;
    for (; i < n; ++i) {
        QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            any = true;
            if (scale == 0)
                v = v * 10 + (c.unicode() - '0');
            else {
                v += (c.unicode() - '0') * scale;
                scale /= 10;
            }
        } else if (c == QLatin1Char('.') && scale == 0) {
            scale = 0.1;
        } else {
            break;
        }
    }
    if (!any) return 0;
    return neg ? -v : v;
}

double ut7itemVal(const QString& text, int n) { return ut7val(ut7item(text, n)); }
double ut7itemValBy(const QString& text, int n, const QString& separator)
{
    return ut7val(ut7itemBy(text, n, separator));
}

// --- INI ------------------------------------------------------------------------

namespace {
QString g_ownSection;
}

void ut7setOwnSection(const QString& section) { g_ownSection = section; }
QString ut7ownSection() { return g_ownSection; }

namespace {
// An empty section name stands for the one given to ut7setOwnSection, which has to be called
// before such lookups.
QString sectionOrOwn(const QString& section) { return section.isEmpty() ? g_ownSection : section; }
} // namespace

QString ut7iniGet(const QString& section, const QString& key, const QString& def, const QString& file, bool writeBack)
{
    const QString sec = sectionOrOwn(section);
    QString v = ini::readString(file, sec, key).trimmed();
    // A blank value counts as missing: def is returned and, with writeBack, written in its place.
    if (!v.isEmpty()) return v;
    if (writeBack) ini::writeString(file, sec, key, def);
    return def;
}

bool ut7iniGetYes(const QString& section, const QString& key, const QString& def, const QString& file, bool writeBack)
{
    // Only "TAK" in capitals means yes. The default goes through the same comparison, so a default
    // of yes is passed as "TAK".
    return ut7iniGet(section, key, def, file, writeBack).trimmed() == QLatin1String("TAK");
}

bool ut7iniPut(const QString& section, const QString& key, const QString& value, const QString& file)
{
    return ini::writeString(file, sectionOrOwn(section), key, value);
}

// --- Small procedures -------------------------------------------------------------

QString ut7computerName() { return sysinfo::computerName().left(30).trimmed(); }
QString ut7userName() { return sysinfo::userName().left(30).trimmed(); }

QString ut7addSlash(const QString& path)
{
    QString t = path;
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    // Trailing blanks are dropped for the test only; the path itself comes back with them.
    return t.endsWith(QLatin1Char('\\')) ? path : path + QLatin1Char('\\');
}

QString ut7cutSlash(const QString& path)
{
    QString t = path;
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    return t.endsWith(QLatin1Char('\\')) ? path.left(path.size() - 1) : path;
}

std::int64_t ut7checkMoney(std::int64_t amount4)
{
    // The amount is counted in ten-thousandths, so the limit is 999999999 whole units in either
    // direction, the limit itself included. An amount beyond it becomes 0 and is not cut down to
    // the limit.
    const std::int64_t limit = std::int64_t(999999999) * 10000;
    if (amount4 > limit || amount4 < -limit) {
        suiteBeep();
        return 0;
    }
    return amount4;
}

QString ut7packNum(std::int64_t value, int digits)
{
    if (value < 0 || digits <= 0) return QString();
    // digits counts characters, each holding two decimal digits. 1234 in two characters puts 34
    // last as byte 82 and 12 first as byte 60, which reads "<R". A value too large for the length
    // loses its high pairs; a negative one gives an empty string.
    QString r(digits, QLatin1Char('0'));
    // Each digit pair is the character of byte 48 + pair in the field's code page, so that
    // pairs from 80 on (bytes 128..147) come back from a character field as they went in.
    for (int i = digits - 1; i >= 0; --i) {
        r[i] = QChar(cp1250::toChar(static_cast<unsigned char>(48 + value % 100)));
        value /= 100;
    }
    return r;
}

std::int64_t ut7unpackNum(const QString& text)
{
    // "<R" gives (60 - 48) * 100 + (82 - 48) = 1234. No more than four characters are read, so the
    // round trip with ut7packNum holds for values packed into up to four.
    const qsizetype n = std::min<qsizetype>(text.size(), 4);
    std::int64_t v = 0;
    for (qsizetype i = 0; i < n; ++i) v = v * 100 + (int(cp1250::fromChar(text[i].unicode())) - 48);
    return v;
}

QString ut7spinner()
{
    // Starts as the null character, which falls to the last branch, so the first call gives "|".
    // All callers share this one position.
    static QChar last;
    if (last == QLatin1Char('|'))
        last = QLatin1Char('/');
    else if (last == QLatin1Char('/'))
        last = QChar(0x2014);
    else if (last == QChar(0x2014))
        last = QLatin1Char('\\');
    else
        last = QLatin1Char('|');
    return QString(last);
}

// Blocks without processing events: windows neither repaint nor react until the time is up, unlike
// with ut7waitEvents.
void ut7wait(int ms)
{
    const std::int64_t until = sysclock::tickMs() + ms;
    while (sysclock::tickMs() < until) sysclock::sleepMs(std::min<std::int64_t>(10, until - sysclock::tickMs()));
}

namespace {
void waitWith(int ms, QEventLoop::ProcessEventsFlags flags)
{
    const std::int64_t until = sysclock::tickMs() + ms;
    // processEvents returns after handling events, often long before the time is up, so the rest
    // is measured again on each round.
    for (std::int64_t left = ms; left > 0; left = until - sysclock::tickMs()) {
        // A frozen suite clock does not follow the real time that a QTimer counts, so that case
        // goes through sleepMs below.
        if (QCoreApplication::instance() && !sysclock::isFrozen()) {
            // Asleep in the event dispatcher until an event comes or the time is up.
            QTimer wake;
            wake.setSingleShot(true);
            wake.setTimerType(Qt::PreciseTimer);
            // The timer supplies the event that ends WaitForMoreEvents; without it a quiet program
            // would sleep past the deadline.
            wake.start(int(std::min<std::int64_t>(left, INT_MAX)));
            QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
            continue;
        }
        if (QCoreApplication::instance()) QCoreApplication::processEvents(flags, 5);
        sysclock::sleepMs(std::min<std::int64_t>(5, left));
    }
}
} // namespace

void ut7waitEvents(int ms) { waitWith(ms, QEventLoop::AllEvents); }

// User input stays queued during the wait and is delivered afterwards, so a click cannot start
// another action in the middle of an exchange.
void ut7waitForPeer(int ms) { waitWith(ms, QEventLoop::ExcludeUserInputEvents); }

int ut7modalRelease() { return 0; }

// --- Procedures on forms and controls -------------------------------------------------

void ut7tagDelSection(forms::Control& control, const QString& key)
{
    control.setTag(ut7tagWithoutSection(control.tag(), key));
}

void ut7tagSetSection(forms::Control& control, const QString& text)
{
    control.setTag(ut7tagWithSection(control.tag(), text));
}

void ut7placeWindow(forms::Form& form, const QString& word)
{
    const QString w = word.trimmed().toUpper();
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    const int fw = form.width(), fh = form.height();
    if (w == QLatin1String("UP") || w == QLatin1String("TOP")) {
        // The form's lower edge meets the middle of the screen; a form taller than half the screen
        // starts at 0.
        form.move(form.left(), std::max(0, sh / 2 - fh));
    } else if (w == QLatin1String("DOWN")) {
        int top = sh / 2;
        if (top + fh > sh) top = sh - fh;
        form.move(form.left(), top);
    } else if (w == QLatin1String("LEFT")) {
        // One fifth of the free width is left at the side. With a screen of 12000 and a form of
        // 7000, LEFT gives 1000 and RIGHT gives 4000.
        form.move((sw - fw) / 5, form.top());
    } else if (w == QLatin1String("RIGHT")) {
        form.move(sw - fw - (sw - fw) / 5, form.top());
    } else if (w == QLatin1String("MIDDLE")) {
        form.move((sw - fw) / 2, (sh - fh) / 2);
    } else if (w == QLatin1String("FULL") || w == QLatin1String("MAX")) {
        form.setWindowState(2);
    } else if (w == QLatin1String("MIN")) {
        form.setWindowState(1);
    } else if (w == QLatin1String("NORMAL")) {
        if (form.windowState() != 0) form.setWindowState(0);
    }
}

// Places a window at the side of an anchor, overlapping it by 75 twips. Bit 1 of flags asks for
// the left side, bit 2 for aligning the lower edges instead of the upper ones. The result reports
// in the same bits what was taken, which can differ from what was asked.
int ut7placeNextTo(int flags, int* x, int* y, int width, int height, int anchorX, int anchorY, int anchorWidth,
                   int anchorHeight)
{
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    bool left = flags & 1, up = flags & 2;
    if (left && anchorX < 75) left = false;
    // This test comes second, so an anchor that reaches both screen edges gets the left side. On a
    // screen of 12000, an anchor at 11000 with width 1500 passes 11925; a window 3000 wide then
    // goes to 11000 - 3000 + 75 = 8075.
    if (!left && anchorX + anchorWidth > sw - 75) left = true;
    if (left) {
        *x = std::max(0, anchorX - width + 75);
    } else {
        *x = anchorX + anchorWidth - 75;
        if (*x + width > sw) *x = sw - width;
    }
    if (up) {
        *y = anchorY + anchorHeight - height;
        if (*y < 60) {
            *y = 60;
            up = false;
        }
    } else {
        *y = anchorY;
        // The window is not flipped over the anchor but shifted until 120 twips remain below it;
        // the result still reports upwards.
        if (*y + height > sh) {
            *y = sh - height - 120;
            up = true;
        }
    }
    return (left ? 1 : 0) | (up ? 2 : 0);
}

// Takes the same flags and gives the same result bits as ut7placeNextTo, but judges a side by
// whether the window itself fits there. The side asked for is tried first.
int ut7placeBeside(int flags, int* x, int* y, int width, int height, int anchorX, int anchorY, int anchorWidth,
                   int anchorHeight)
{
    const int sw = forms::Screen::width(), sh = forms::Screen::height();
    bool left = flags & 1, up = flags & 2;
    if (left) {
        *x = anchorX - width;
        if (*x >= 0) {
            *x += 75;
        } else {
            // No room on the left. For an anchor at 1000 with width 2000 and a window of 3000, x
            // would be -2000, so the window goes to the right at 3000 - 75 = 2925.
            left = false;
            *x = anchorX + anchorWidth;
            if (*x + width > sw) *x = sw - width;
            *x -= 75;
        }
    } else {
        *x = anchorX + anchorWidth;
        if (*x + width > sw) {
            left = true;
            *x = std::max(0, anchorX - width) + 75;
        } else {
            *x -= 75;
        }
    }
    if (up) {
        *y = anchorY - height + anchorHeight;
        if (*y < 0) {
            up = false;
            *y = anchorY;
            if (*y + height > sh) *y = sh - height;
        }
    } else {
        *y = anchorY;
        if (*y + height > sh) {
            up = true;
            *y = std::max(0, anchorY - height + anchorHeight);
        }
    }
    return (left ? 1 : 0) | (up ? 2 : 0);
}

// The flags carry the values of the Win32 SetWindowPos: 0x1 keeps the size, 0x2 the position, 0x4
// the stacking order; 0x10 avoids activation, 0x40 shows and 0x80 hides. after is -1 for topmost,
// -2 for no longer topmost, 0 for the front and 1 for the back.
void ut7setWindowPos(forms::Form& form, int after, int x, int y, int cx, int cy, int flags)
{
    // Four zeros mean that the form keeps its place and size, so callers that only restack or show
    // it can pass zeros.
    if (x == 0 && y == 0 && cx == 0 && cy == 0) flags |= 0x3;
    if (!(flags & 0x2) && !(flags & 0x1))
        form.move(x, y, cx, cy);
    else if (!(flags & 0x2))
        form.move(x, y);
    else if (!(flags & 0x1))
        form.move(form.left(), form.top(), cx, cy);
    if (!(flags & 0x4)) {
        if (after == -1)
            form.setTopmost(true);
        else if (after == -2)
            form.setTopmost(false);
    }
    // Hiding wins over showing and returns before the form could be raised.
    if (flags & 0x80) {
        form.hide();
        return;
    }
    if (flags & 0x40) {
        if (flags & 0x10)
            form.showNoActivate();
        else
            form.show();
    }
    if (!(flags & 0x4) && (after == 0 || after == -1) && form.visible()) forms::raiseWindow(form.window());
    if (!(flags & 0x4) && after == 1 && form.visible()) form.window()->lower();
}

// 0x43 is 0x40 + 0x2 + 0x1: show, keep position and size. The 0x53 used below adds 0x10, so the
// form appears without being activated.
void ut7topmost(forms::Form& form, int extraFlags) { ut7setWindowPos(form, -1, 0, 0, 0, 0, extraFlags | 0x43); }
void ut7topmostQuiet(forms::Form& form, int extraFlags) { ut7setWindowPos(form, -1, 0, 0, 0, 0, extraFlags | 0x53); }
void ut7notTopmost(forms::Form& form) { ut7setWindowPos(form, -2, 0, 0, 0, 0, 0x53); }

void ut7bringToFront(forms::Form& form)
{
    if (form.windowState() == 1) form.setWindowState(0);
    // This clears topmost and shows the form without activation; the show and raise that follow
    // bring it forward.
    ut7notTopmost(form);
    form.show();
    forms::raiseWindow(form.window());
}

void ut7showForm(forms::Form& form, int style) { ut7showFormEx(form, 0, style); }

void ut7showFormEx(forms::Form& form, int after, int style)
{
    bool modal = style == 1;
    int flags = 0x43;
    // Any other style packs two things: the low 12 bits are flags for ut7setWindowPos, and 0x2000
    // or 0x4000 asks for a modal form. So 0x53 shows the form without activation, while 0x2000
    // runs it modally, where flags and after are not used.
    if (style != 0 && style != 1) {
        modal = ((style >> 12) & 0x6) != 0;
        flags = style & 0xFFF;
    }
    if (modal) {
        fr7skipFocus = 1;
        // A true result means the form has been dealt with there, so it must not be shown a second
        // time.
        if (fr7seam::run(form)) return;
        form.show(1);
    } else {
        fr7skipFocus = 1234;
        ut7setWindowPos(form, after, 0, 0, 0, 0, flags);
    }
}

void ut7showWindow(forms::Form& form, int command)
{
    // The commands are the numbers of the Win32 ShowWindow. Several share a branch, so their finer
    // differences, such as which window is activated after minimizing, do not apply here. Unknown
    // numbers are ignored.
    switch (command) {
        case 0: form.hide(); break;
        case 1:
        case 9:
            form.setWindowState(0);
            form.show();
            break;
        case 2:
        case 6:
        case 7: form.setWindowState(1); break;
        case 3:
            form.setWindowState(2);
            form.show();
            break;
        case 4:
        case 8: form.showNoActivate(); break;
        case 5: form.show(); break;
        default: break;
    }
}

forms::Form& ut7parentForm(const forms::Control& control) { return control.parentForm(); }

int ut7controlPos(const forms::Control& control, int* x, int* y)
{
    *x = control.left();
    *y = control.top();
    // The P section lists the indexes of the Panel elements whose offsets have to be added: "<P
    // 2,5>" adds the positions of Panel(2) and Panel(5), and the result is 2. The first empty item
    // ends the list, while an index without a panel is passed over and not counted.
    const QString p = ut7tagSection(control.tag(), QStringLiteral("P"));
    int count = 0;
    for (int i = 1;; ++i) {
        const QString item = ut7item(p, i);
        if (item.isEmpty()) break;
        forms::Control* panel = control.parentForm().control(QStringLiteral("Panel"), int(ut7val(item)));
        if (!panel) continue;
        *x += panel->left();
        *y += panel->top();
        ++count;
    }
    return count;
}

void ut7clientOrigin(const forms::Form& form, int* x, int* y)
{
    // Half the surplus width is taken as the border on each side, and the surplus height above the
    // client area as the title. For a form of 6000 by 4000 with a client area of 5880 by 3600, the
    // border is 60 and y lies 340 below the form's top.
    const int border = (form.width() - form.scaleWidth()) / 2;
    *x = form.left() + border;
    *y = form.top() + form.height() - form.scaleHeight() - border;
}

namespace {
// One slot of x, y, width and height; each ut7rememberGeometry overwrites the last.
int g_geo[4] = {0, 0, 0, 0};
QPointer<forms::Form> g_locked;
int g_lockCount = 0;

// Turns the window's updates on again and paints the whole window at once. While the updates
// were off, Qt dropped any expose of the window (its first mapping, or a part uncovered) and
// may have spent the window's update request: it then keeps the window's dirty parts waiting
// for a request that never comes, and a plain update() asks for none. The window would stay
// unpainted on a real screen until something else exposed it again.
void releaseLock()
{
    // The lock state is cleared before the window is touched: repaint runs paint code at once, and
    // a call from there into the lock functions must find no lock held.
    QPointer<forms::Form> f = g_locked;
    g_locked = nullptr;
    g_lockCount = 0;
    if (!f) return;
    QWidget* w = f->window();
    w->setUpdatesEnabled(true);
    if (w->isVisible()) w->repaint();
}
} // namespace

void ut7rememberGeometry(const forms::Control& control, int x, int y)
{
    g_geo[0] = x;
    g_geo[1] = y;
    g_geo[2] = control.width();
    g_geo[3] = control.height();
}

void ut7rememberedGeometry(int* x, int* y, int* width, int* height)
{
    *x = g_geo[0];
    *y = g_geo[1];
    *width = g_geo[2];
    *height = g_geo[3];
}

// One form is locked at a time. Repeated calls for it raise the count and need as many unlocks;
// locking another form first releases the old one whatever its count, and a null form releases
// outright.
void ut7lockUpdate(forms::Form* form)
{
    if (!form) {
        releaseLock();
        return;
    }
    if (g_locked && g_locked != form && g_lockCount > 0) releaseLock();
    if (g_lockCount == 0) {
        if (g_locked) releaseLock();
        form->window()->setUpdatesEnabled(false);
        g_locked = form;
    }
    ++g_lockCount;
}

void ut7unlockUpdate(forms::Form* form)
{
    // A null form, or one that does not hold the lock, ends the lock at once without regard to the
    // count.
    if (!form || form != g_locked) {
        releaseLock();
        return;
    }
    if (g_lockCount > 0) --g_lockCount;
    if (g_lockCount > 0) return;
    // releaseLock clears g_locked, so this copy is what tells whether the form outlived the
    // repaint.
    QPointer<forms::Form> f = g_locked;
    releaseLock();
    if (!f) return;
    // Let the window's pending messages through once; control events meanwhile are not the user's.
    const int16 prev = evntSuppress;
    // Both old values are put back instead of being reset, so an unlock inside a stretch that was
    // already suppressed leaves it suppressed.
    const bool prevFlag = fr7unlockPending;
    evntSuppress = 666;
    fr7unlockPending = true;
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    evntSuppress = prev;
    fr7unlockPending = prevFlag;
}

forms::Form* ut7lockedForm() { return g_locked; }
int ut7lockCount() { return g_lockCount; }

void ut7emptyUndo(forms::Control& control)
{
    if (auto* t = dynamic_cast<forms::TextBox*>(&control)) t->emptyUndo();
}

void ut7cursorPos(int* x, int* y)
{
    const QPoint p = QCursor::pos();
    *x = forms::Screen::toTwipsX(p.x());
    *y = forms::Screen::toTwipsY(p.y());
}

namespace {
void setCursorTwips(double x, double y)
{
    QCursor::setPos(forms::Screen::toPixelsX(int(std::lround(x))), forms::Screen::toPixelsY(int(std::lround(y))));
}

void glide(int x, int y, int ms, bool fast)
{
    forms::Screen::setMousePointer(forms::mousePointer::Arrow);
    if (ms > 0) {
        int x0 = 0, y0 = 0;
        ut7cursorPos(&x0, &y0);
        const double dx = x - x0, dy = y - y0;
        // One step for every 150 twips, a third of that when fast, held between 4 and 30. A move
        // of 3000 by 4000 is 5000 long and gives 33 steps, cut to 30, or 11 when fast.
        int steps = int(std::hypot(dx, dy) / 150);
        if (fast) steps /= 3;
        steps = std::clamp(steps, 4, 30);
        for (int i = 1; i <= steps; ++i) {
            if (!fast && QCoreApplication::instance()) QCoreApplication::processEvents();
            setCursorTwips(x0 + dx * i / steps, y0 + dy * i / steps);
            if (fast) {
                // ms is the pause after each step, not the length of the whole move. The fast
                // glide handles no events between steps; the other lets windows react to the
                // passing pointer.
                ut7wait(ms);
            } else {
                if (QCoreApplication::instance()) QCoreApplication::processEvents();
                ut7waitEvents(ms);
            }
        }
    }
    // Ends exactly on the target; with ms 0 or less the pointer jumps here directly.
    setCursorTwips(x, y);
    forms::Screen::setMousePointer(forms::mousePointer::Default);
}
} // namespace

void ut7glideCursor(int x, int y, int ms) { glide(x, y, ms, false); }
void ut7glideCursorFast(int x, int y, int ms) { glide(x, y, ms, true); }

void ut7freeCursor() { setCursorTwips(forms::Screen::width() / 2.0, forms::Screen::height() / 2.0); }

// --- Single instance ---------------------------------------------------------------------

namespace {

// The per-user folder of the instance sockets (mode 0700).
QString instanceFolder()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const bool fallback = base.isEmpty();
    // The temporary folder is shared by all users, so the name carries the user's id.
    if (fallback) base = QDir::tempPath() + QStringLiteral("/solvanta-%1").arg(getuid());
    const QString dir = base + QStringLiteral("/solvanta-instances");
    QDir().mkpath(dir);
    const QByteArray b = QFile::encodeName(base);
    const QByteArray d = QFile::encodeName(dir);
    // Only the fallback folder is the program's own to change; the mode of XDG_RUNTIME_DIR is left
    // alone.
    if (fallback) ::chmod(b.constData(), 0700);
    ::chmod(d.constData(), 0700);
    // Only a folder of our own, closed to others, is trusted, and only inside a folder
    // of our own that no one else may change (else another user could swap it).
    struct stat info { };
    // Mask 077 refuses any access by group or others. The mask 022 for the base refuses only their
    // write access, so a base with mode 0755 passes.
    if (::stat(d.constData(), &info) != 0 || info.st_uid != getuid() || (info.st_mode & 077) != 0) return QString();
    if (::stat(b.constData(), &info) != 0 || info.st_uid != getuid() || (info.st_mode & 022) != 0) return QString();
    return dir;
}

bool samePeerUser(QLocalSocket* s)
{
    // The kernel reports the user id of the process at the other end, so it does not depend on
    // anything the peer sends. A failed query counts as a different user.
    struct ucred cred { };
    socklen_t len = sizeof cred;
    if (getsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == getuid();
}

void activateOwnWindow()
{
    forms::Form* f = forms::Screen::activeForm();
    QWidget* w = f ? f->window() : nullptr;
    if (!w) {
        // Without an active form, the first visible top-level window in Qt's list serves.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible()) {
                w = t;
                break;
            }
    }
    if (!w) return;
    if (w->isMinimized()) w->showNormal();
    forms::raiseWindow(w);
    forms::activateWindow(w);
    // The activation above is the program's own; on an X server the window manager is asked
    // too, else the keyboard stays with the program that started the second copy.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) w->activateWindow();
}

} // namespace

// The first copy listens on a local socket named after the application. A later copy that reaches
// it asks it to come forward and ends its own process here, so this belongs before any work that
// would need cleaning up. The application object has to exist, as it owns the server.
void ut7singleInstance()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) name = QStringLiteral("program");
    // A slash in the name would be taken as a subfolder of the socket's path.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString folder = instanceFolder();
    if (folder.isEmpty()) return; // no private folder: this instance runs without the check
    const QString path = folder + QLatin1Char('/') + name;
    // Two starts at the same moment take turns, so only one of them listens.
    QLockFile turn(path + QStringLiteral(".lock"));
    // The lock lasts until turn leaves scope at the end of the function, when listen has already
    // been called, so the next start finds a server to probe.
    turn.setStaleLockTime(5000);
    turn.tryLock(5000);

    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(500)) {
            probe.write("ACTIVATE\n");
            // The line has to go out now, as no event loop runs later to send it.
            probe.waitForBytesWritten(500);
            probe.disconnectFromServer();
            suiteBeep();
            // _Exit runs no destructors or exit handlers and does not flush C streams, so they are
            // flushed first.
            std::fflush(nullptr);
            std::_Exit(0);
        }
    }
    static QLocalServer* server = nullptr;
    if (server) return;
    // Nobody answered the probe, so a socket file still at this path is a leftover, and listen
    // would fail on it.
    QLocalServer::removeServer(path);
    server = new QLocalServer(QCoreApplication::instance());
    // Takes effect only when set before listen.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) return;
    QObject::connect(server, &QLocalServer::newConnection, server, [] {
        while (QLocalSocket* s = server->nextPendingConnection()) {
            // Each connection frees itself on disconnect; otherwise it would stay until the server
            // is destroyed.
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            if (!samePeerUser(s)) {
                s->abort();
                continue;
            }
            QObject::connect(s, &QLocalSocket::readyRead, s, [s] {
                // A line that has arrived only in part stays buffered until the next readyRead
                // completes it.
                while (s->canReadLine())
                    if (s->readLine().trimmed() == "ACTIVATE") activateOwnWindow();
            });
        }
    });
}
