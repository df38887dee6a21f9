/*
 * Converts between a comments file's bytes and the ten texts, one bracketed section per text. Data
 * goes from the read bytes through fc4load to the texts, and back through fc4mergeAll into those
 * same bytes before fc4writeFile. Reading and merging both take the first match of a header, so
 * they agree on the section. The functions share no changing state but the tests' write limit.
 */
#include "programs/Firma/firmcomments.h"

#include "platform/text/cp1250.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

qint64 g_failAfter = -1;

QByteArray header(const QString& name) { return "[" + cp1250::fromUnicode(name) + "]"; }

} // namespace

const std::array<Fc4Kind, fc4kindCount>& fc4kinds()
{
    static const std::array<Fc4Kind, fc4kindCount> kinds{{
        {"Komentarz VAT", 1},
        {"Komentarz Rach", 1},
        {"Komentarz WZ", 1},
        {"Komentarz PZ", 1},
        {"Komentarz Korekty", 1},
        {"Komentarz Zwrotu", 2},
        {"Komentarz ZwrotuDost", 2},
        {"Komentarz Zamówienia", 2},
        {"Komentarz Cennika", 2},
        {"Komentarz Gwarancji", 2},
    }};
    return kinds;
}

QString fc4defaultLine()
{
    return QStringLiteral("Program SOLVANTA - systemy dla handlu, tel. (22) 555-01-00, www.solvanta.pl");
}

QByteArray fc4readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QString fc4section(const QByteArray& file, const QString& name)
{
    const qsizetype at = file.indexOf(header(name));
    if (at < 0) return {};
    const qsizetype lf = file.indexOf('\n', at);
    if (lf < 0) return {};
    const qsizetype start = lf + 1;
    qsizetype end;
    const qsizetype next = file.indexOf('[', start);
    if (next >= 0) {
        end = next;
        // Just one CR LF is cut. fc4merge puts an empty line before an appended header, so the
        // preceding text reads back ending in CR LF, and merging it again writes the same bytes.
        if (end - start >= 2 && file[end - 2] == '\r' && file[end - 1] == '\n') end -= 2;
    } else {
        end = file.size();
        if (end - start >= 2 && file.endsWith("\r\n")) end -= 2;
    }
    return cp1250::toUnicode(file.mid(start, end - start));
}

QByteArray fc4merge(const QByteArray& file, const QString& name, const QString& text)
{
    const QByteArray head = header(name);
    const QByteArray body = cp1250::fromUnicode(text) + "\r\n";
    if (file.isEmpty()) return head + "\r\n" + body;
    const qsizetype at = file.indexOf(head);
    if (at < 0) return file + "\r\n" + head + "\r\n" + body;
    const qsizetype lf = file.indexOf('\n', at);
    if (lf < 0) return file + body; // a header on the file's last line: the text follows it
    QByteArray out = file.left(lf + 1) + body;
    const qsizetype next = file.indexOf('[', lf + 1);
    // Without a later "[", everything after the header line was the old text and is dropped.
    if (next >= 0) out += file.mid(next);
    return out;
}

bool fc4writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    // With the fallback on, Qt could write straight into the old file where no temporary file can
    // be created, and a failure would damage it.
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (g_failAfter >= 0 && g_failAfter < bytes.size()) {
        f.write(bytes.left(g_failAfter));
        // After cancelWriting, commit discards the temporary file and leaves the target alone.
        f.cancelWriting();
        f.commit();
        return false;
    }
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        f.commit();
        return false;
    }
    return f.commit();
}

std::array<QString, fc4kindCount> fc4load(const QByteArray& file)
{
    std::array<QString, fc4kindCount> texts;
    for (int k = 0; k < fc4kindCount; ++k) texts[k] = k < 9 ? fc4defaultLine() : QString();
    if (file.isEmpty()) return texts;
    // Any content, even without a known header, replaces all ten defaults: a missing section gives
    // an empty text.
    for (int k = 0; k < fc4kindCount; ++k) texts[k] = fc4section(file, QString::fromUtf8(fc4kinds()[k].name));
    return texts;
}

QByteArray fc4mergeAll(QByteArray file, const std::array<QString, fc4kindCount>& texts)
{
    for (int k = 0; k < fc4kindCount; ++k) file = fc4merge(file, QString::fromUtf8(fc4kinds()[k].name), texts[k]);
    return file;
}

namespace fc4seam {
void failWriteAfter(qint64 bytes) { g_failAfter = bytes; }
} // namespace fc4seam
