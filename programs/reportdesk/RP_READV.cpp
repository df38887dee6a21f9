/*
 * Cuts one section out of a CP1250 text file, reading it line by line through a buffer that the
 * whole program shares. The loader opens the file, resets the reader, skips to the heading,
 * gathers lines up to the next one, then closes the file and resets again. Since file, block and
 * position are shared, one load has to finish before another begins.
 */
#include "programs/reportdesk/RP_READV.h"

#include "platform/text/cp1250.h"

#include <QFile>

namespace {

QFile g_file;
QByteArray g_block;
qsizetype g_pos = 0; // in the block; the block is used up at its end

bool refill()
{
    g_block = g_file.isOpen() ? g_file.read(1024) : QByteArray();
    g_pos = 0;
    return !g_block.isEmpty();
}

} // namespace

QString rp4readLine(int file)
{
    if (file == 0) {
        g_block.clear();
        g_pos = 0;
        return QStringLiteral("READY");
    }
    QByteArray line;
    for (;;) {
        if (g_pos >= g_block.size() && !refill()) break;
        const char c = g_block[g_pos];
        // A NUL at the start of a line yields an empty answer, which rp4loadText takes for the end
        // of the text.
        if (c == 0) {
            g_pos = g_block.size(); // the rest of the block is dropped
            break;
        }
        line += c;
        ++g_pos;
        if (c == '\n') break;
    }
    return cp1250::toUnicode(line);
}

QString rp4loadText(const QString& path, const QString& section)
{
    if (g_file.isOpen()) g_file.close();
    g_file.setFileName(path);
    if (!g_file.open(QIODevice::ReadOnly)) return QString();
    rp4readLine(0);
    const QString heading = QLatin1Char('[') + cp1250::upperText(section) + QLatin1Char(']');
    bool found = false;
    for (;;) {
        const QString line = rp4readLine(1);
        if (line.isEmpty()) break;
        if (cp1250::upperText(line).contains(heading)) {
            found = true;
            break;
        }
    }
    QString out;
    while (found) {
        const QString line = rp4readLine(1);
        // A "[" anywhere in a line ends the section, not just one at its start.
        if (line.isEmpty() || line.contains(QLatin1Char('['))) break;
        // Empty lines are left out, with CR LF or with LF alone.
        if (line == QLatin1String("\n") || line == QLatin1String("\r\n")) continue;
        out += line;
    }
    g_file.close();
    rp4readLine(0);
    if (out.endsWith(QLatin1String("\r\n")))
        out.chop(2);
    else if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    return out;
}
