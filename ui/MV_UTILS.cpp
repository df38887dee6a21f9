#include "ui/MV_UTILS.h"

#include "ui/MV_EVENT.h"

#include "platform/system/sysclock.h"
#include "platform/system/sysinfo.h"
#include "platform/text/ini.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <thread>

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
    if (key.isEmpty())
        return false;
    qsizetype s = tag.indexOf(QLatin1Char('<') + key);
    if (s < 0)
        return false;
    qsizetype c = tag.indexOf(QLatin1Char('>'), s);
    if (c < 0)
        return false;
    *start = s;
    *close = c;
    return true;
}
} // namespace

QString ut7tagSection(const QString& tag, const QString& key)
{
    qsizetype s = 0, c = 0;
    if (!findSection(tag, key, &s, &c))
        return QString();
    qsizetype from = s + 1 + key.size();
    qsizetype len = c - from;
    if (len <= 0)
        return QString();
    // "<C=OK>" reads "=OK": the "=" of a command is part of its text.
    return tag.mid(from, len).trimmed();
}

QString ut7tagSectionStar(const QString& tag, const QString& key)
{
    const QString open = QStringLiteral("<*") + key + QLatin1Char(' ');
    qsizetype s = tag.indexOf(open);
    if (s < 0)
        return ut7tagSection(tag, key);
    qsizetype from = s + open.size();
    qsizetype e = tag.indexOf(QStringLiteral("*>"), from);
    if (e < 0)
        return QString();
    return tag.mid(from, e - from).trimmed();
}

bool ut7tagHas(const QString& tag, const QString& key)
{
    return !key.isEmpty() && tag.contains(QLatin1Char('<') + key);
}

QString ut7tagWithoutSection(const QString& tag, const QString& key)
{
    qsizetype s = 0, c = 0;
    if (!findSection(tag, key, &s, &c))
        return tag;
    QString t = tag;
    t.remove(s, c - s + 1);
    return t;
}

QString ut7tagWithSection(const QString& tag, const QString& text)
{
    QString t = text;
    while (!t.isEmpty() && t.front().isSpace())
        t.remove(0, 1);
    if (t.isEmpty())
        return tag;
    return ut7tagWithoutSection(tag, t.left(1)) + QLatin1Char('<') + t + QLatin1Char('>');
}

// --- Comma items ------------------------------------------------------------------

QString ut7itemBy(const QString& text, int n, const QString& separator)
{
    if (n < 1 || separator.isEmpty())
        return QString();
    qsizetype from = 0;
    for (int i = 1; i < n; ++i) {
        qsizetype p = text.indexOf(separator, from);
        if (p < 0)
            return QString();
        from = p + separator.size();
    }
    qsizetype end = text.indexOf(separator, from);
    return (end < 0 ? text.mid(from) : text.mid(from, end - from)).trimmed();
}

QString ut7item(const QString& text, int n) { return ut7itemBy(text, n, QStringLiteral(",")); }

QString ut7itemRest(const QString& text, int n)
{
    if (n < 1)
        return QString();
    qsizetype from = 0;
    for (int i = 1; i < n; ++i) {
        qsizetype p = text.indexOf(QLatin1Char(','), from);
        if (p < 0)
            return QString();
        from = p + 1;
    }
    return text.mid(from).trimmed();
}

double ut7val(const QString& text)
{
    // Leading blanks, a sign, digits, one decimal point; nothing else counts.
    qsizetype i = 0, n = text.size();
    while (i < n && text[i].isSpace()) ++i;
    bool neg = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) { neg = text[i] == QLatin1Char('-'); ++i; }
    double v = 0, scale = 0;
    bool any = false;
    for (; i < n; ++i) {
        QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            any = true;
            if (scale == 0) v = v * 10 + (c.unicode() - '0');
            else { v += (c.unicode() - '0') * scale; scale /= 10; }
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
double ut7itemValBy(const QString& text, int n, const QString& separator) { return ut7val(ut7itemBy(text, n, separator)); }

// --- INI ------------------------------------------------------------------------

namespace {
QString g_ownSection;
}

void ut7setOwnSection(const QString& section) { g_ownSection = section; }
QString ut7ownSection() { return g_ownSection; }

QString ut7iniGet(const QString& section, const QString& key, const QString& def, const QString& file, bool writeBack)
{
    const QString sec = section.isEmpty() ? g_ownSection : section;
    QString v = ini::readString(file, sec, key).trimmed();
    if (!v.isEmpty())
        return v;
    if (writeBack)
        ini::writeString(file, sec, key, def);
    return def;
}

bool ut7iniGetYes(const QString& section, const QString& key, const QString& def, const QString& file, bool writeBack)
{
    QString v = ini::readString(file, section, key).trimmed();
    if (v.isEmpty()) {
        v = def.trimmed();
        if (writeBack)
            ini::writeString(file, section, key, def);
    }
    return v == QLatin1String("TAK");
}

bool ut7iniPut(const QString& section, const QString& key, const QString& value, const QString& file)
{
    return ini::writeString(file, section, key, value);
}

// --- Small procedures -------------------------------------------------------------

QString ut7computerName() { return sysinfo::computerName().left(30).trimmed(); }
QString ut7userName() { return sysinfo::userName().left(30).trimmed(); }

QString ut7addSlash(const QString& path)
{
    QString t = path;
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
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
    const std::int64_t limit = std::int64_t(999999999) * 10000;
    if (amount4 > limit || amount4 < -limit) {
        suiteBeep();
        return 0;
    }
    return amount4;
}

QString ut7packNum(std::int64_t value, int digits)
{
    if (value < 0 || digits <= 0)
        return QString();
    QString r(digits, QLatin1Char('0'));
    for (int i = digits - 1; i >= 0; --i) {
        r[i] = QChar(char16_t(48 + value % 100));
        value /= 100;
    }
    return r;
}

std::int64_t ut7unpackNum(const QString& text)
{
    const qsizetype n = std::min<qsizetype>(text.size(), 4);
    std::int64_t v = 0;
    for (qsizetype i = 0; i < n; ++i)
        v = v * 100 + (text[i].unicode() - 48);
    return v;
}

QString ut7spinner()
{
    static QChar last;
    if (last == QLatin1Char('|')) last = QLatin1Char('/');
    else if (last == QLatin1Char('/')) last = QChar(0x2014);
    else if (last == QChar(0x2014)) last = QLatin1Char('\\');
    else last = QLatin1Char('|');
    return QString(last);
}

void ut7wait(int ms)
{
    const std::int64_t until = sysclock::tickMs() + ms;
    while (sysclock::tickMs() < until)
        sysclock::sleepMs(std::min<std::int64_t>(10, until - sysclock::tickMs()));
}

void ut7waitEvents(int ms)
{
    const std::int64_t until = sysclock::tickMs() + ms;
    while (sysclock::tickMs() < until) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        sysclock::sleepMs(std::min<std::int64_t>(5, until - sysclock::tickMs()));
    }
}

int ut7modalRelease() { return 0; }
