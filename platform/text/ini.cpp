#include "platform/text/ini.h"

#include "platform/text/cp1250.h"
#include "platform/text/winpath.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ini {
namespace {

struct Line {
    QString text; // the line as it stands in the file, without its line end
    QString section; // for a section head: the name; empty otherwise
    QString key; // for a key line: the key (trimmed); empty otherwise
    bool isSection = false;
};

QString fold(const QString& s) { return cp1250::upperText(s.trimmed()); }

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool isUtf8(const QByteArray& raw) { return raw.startsWith(kUtf8Mark); }

QString decode(const QByteArray& raw)
{
    if (isUtf8(raw)) return QString::fromUtf8(raw.constData() + 3, raw.size() - 3);
    return cp1250::toUnicode(raw);
}

QVector<Line> parse(const QString& text)
{
    QVector<Line> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0) end = n;
        QString t = text.mid(start, end - start);
        if (t.endsWith(QLatin1Char('\r'))) t.chop(1);
        start = end + 1;

        Line l;
        l.text = t;
        QString s = t.trimmed();
        if (s.startsWith(QLatin1Char('['))) {
            qsizetype close = s.indexOf(QLatin1Char(']'));
            l.isSection = true;
            l.section = (close < 0 ? s.mid(1) : s.mid(1, close - 1)).trimmed();
        } else if (!s.isEmpty() && s[0] != QLatin1Char(';') && s[0] != QLatin1Char('#')) {
            qsizetype eq = t.indexOf(QLatin1Char('='));
            if (eq > 0) l.key = t.left(eq).trimmed();
        }
        lines.push_back(l);
    }
    return lines;
}

QString valueOf(const Line& l)
{
    QString v = l.text.mid(l.text.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) v = v.mid(1, v.size() - 2);
    return v;
}

bool readAll(int fd, QByteArray& out)
{
    out.clear();
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) return true;
        out.append(buf, r);
    }
}

QByteArray readFile(const QString& path, bool* ok)
{
    QByteArray raw;
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (ok) *ok = false;
        return raw;
    }
    bool r = readAll(fd, raw);
    ::close(fd);
    if (ok) *ok = r;
    return raw;
}

// The lines of a settings file as it stands; *ok is false when it cannot be read.
QVector<Line> load(const QString& file, bool* ok) { return parse(decode(readFile(winpath::resolve(file), ok))); }

// Locates [section] (first occurrence); returns the index of its head or -1,
// and the index one past its last line in *end.
int findSection(const QVector<Line>& lines, const QString& section, int* end)
{
    const QString want = fold(section);
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].isSection && fold(lines[i].section) == want) {
            int j = i + 1;
            while (j < lines.size() && !lines[j].isSection) ++j;
            if (end) *end = j;
            return i;
        }
    }
    return -1;
}

int findKey(const QVector<Line>& lines, int head, int end, const QString& key)
{
    const QString want = fold(key);
    for (int i = head + 1; i < end; ++i)
        if (!lines[i].key.isEmpty() && fold(lines[i].key) == want) return i;
    return -1;
}

// Runs `change` on the parsed file under an exclusive lock and replaces the file
// with the result. `change` returns false when nothing is to be written.
template <typename Change> bool modify(const QString& file, Change change)
{
    const QString path = winpath::resolve(file);
    const QByteArray name = QFile::encodeName(path);
    // Writers take turns on a lock file beside the settings file: the settings file
    // itself is replaced by rename, so a lock on it would not outlive one writer.
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray lockName = name.left(slash + 1) + '.' + name.mid(slash + 1) + ".lock";
    int lockFd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0) return false;
    if (::flock(lockFd, LOCK_EX) != 0) {
        ::close(lockFd);
        return false;
    }
    struct LockGuard {
        int fd;
        ~LockGuard() { ::close(fd); } // closing releases the lock
    } lockGuard{lockFd};

    int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;

    QByteArray raw;
    bool ok = readAll(fd, raw);
    QVector<Line> lines = parse(decode(raw));
    if (!ok || !change(lines)) {
        ::close(fd);
        return ok;
    }

    // A file written in UTF-8 stays in UTF-8: its text need not fit CP1250.
    const bool utf8 = isUtf8(raw);
    QByteArray out = utf8 ? QByteArray(kUtf8Mark) : QByteArray();
    for (const Line& l : std::as_const(lines)) {
        out += utf8 ? l.text.toUtf8() : cp1250::fromUnicode(l.text);
        out += "\r\n";
    }

    QByteArray tmp = name + ".tmp" + QByteArray::number(::getpid());
    int t = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = t >= 0;
    if (written) {
        struct stat st;
        if (::fstat(fd, &st) == 0) ::fchmod(t, st.st_mode & 07777);
        qsizetype done = 0;
        while (written && done < out.size()) {
            ssize_t w = ::write(t, out.constData() + done, size_t(out.size() - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0)
                written = false;
            else
                done += w;
        }
        if (written && ::fsync(t) != 0) written = false; // the new text is on disk before it replaces the old
        if (::close(t) != 0) written = false;
    }
    if (written) written = ::rename(tmp.constData(), name.constData()) == 0;
    if (!written) ::unlink(tmp.constData());
    ::close(fd);
    return written; // the lock file is released after the new file is in place
}

} // namespace

QString readString(const QString& file, const QString& section, const QString& key, const QString& defaultValue,
                   bool* found)
{
    if (found) *found = false;
    bool ok = false;
    const QVector<Line> lines = load(file, &ok);
    if (!ok) return defaultValue;
    int end = 0;
    int head = findSection(lines, section, &end);
    if (head < 0) return defaultValue;
    int k = findKey(lines, head, end, key);
    if (k < 0) return defaultValue;
    if (found) *found = true;
    return valueOf(lines[k]);
}

bool writeString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    if (section.trimmed().isEmpty() || key.trimmed().isEmpty()) return false;
    return modify(file, [&](QVector<Line>& lines) {
        Line kl;
        kl.key = key.trimmed();
        kl.text = kl.key + QLatin1Char('=') + value;
        int end = 0;
        int head = findSection(lines, section, &end);
        if (head < 0) {
            // A new section goes at the end, after one blank line when the file has text.
            while (!lines.isEmpty() && lines.back().text.trimmed().isEmpty()) lines.pop_back();
            if (!lines.isEmpty()) lines.push_back(Line{});
            Line sl;
            sl.isSection = true;
            sl.section = section.trimmed();
            sl.text = QLatin1Char('[') + sl.section + QLatin1Char(']');
            lines.push_back(sl);
            lines.push_back(kl);
            return true;
        }
        int k = findKey(lines, head, end, key);
        if (k >= 0) {
            if (lines[k].text == kl.text) return false;
            lines[k].text
                = lines[k].text.left(lines[k].text.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value;
            return true;
        }
        // New key: after the section's last non-blank line.
        int at = end;
        while (at > head + 1 && lines[at - 1].text.trimmed().isEmpty()) --at;
        lines.insert(at, kl);
        return true;
    });
}

bool deleteKey(const QString& file, const QString& section, const QString& key)
{
    if (!QFileInfo::exists(winpath::resolve(file))) return true;
    return modify(file, [&](QVector<Line>& lines) {
        int end = 0;
        int head = findSection(lines, section, &end);
        if (head < 0) return false;
        int k = findKey(lines, head, end, key);
        if (k < 0) return false;
        lines.remove(k);
        return true;
    });
}

bool deleteSection(const QString& file, const QString& section)
{
    if (!QFileInfo::exists(winpath::resolve(file))) return true;
    return modify(file, [&](QVector<Line>& lines) {
        int end = 0;
        int head = findSection(lines, section, &end);
        if (head < 0) return false;
        lines.remove(head, end - head);
        return true;
    });
}

QStringList sections(const QString& file)
{
    QStringList r;
    const QVector<Line> lines = load(file, nullptr);
    for (const Line& l : lines)
        if (l.isSection) r << l.section;
    return r;
}

QStringList keys(const QString& file, const QString& section)
{
    QStringList r;
    const QVector<Line> lines = load(file, nullptr);
    int end = 0;
    int head = findSection(lines, section, &end);
    for (int i = head + 1; head >= 0 && i < end; ++i)
        if (!lines[i].key.isEmpty()) r << lines[i].key;
    return r;
}

} // namespace ini
