// The expansion of filter macros marked with « and ».
#include "uiext/BQ_PARSE.h"

#include "ui/MV_EVENT.h"

namespace {

constexpr QChar kOpen(0x00AB); // «
constexpr QChar kClose(0x00BB); // »

// The program's answer for one macro call.
QString askProgram(const QString& macro)
{
    evntS[0] = macro;
    evntS[1].clear();
    raiseEvent(EVNT_FILTER_TEXT, EVSRC_GENERAL, 0);
    return evntS[1];
}

// What a marked part becomes in the mode.
QString expandPart(const QString& part, std::int16_t mode)
{
    const QChar first = part.isEmpty() ? QChar() : part[0];
    if (mode == 1) {
        if (first == u'!') return askProgram(part);
        if (first == u'#') return kOpen + part + kClose;
        return part;
    }
    if (first == u'#') return askProgram(part);
    if (first == u'/' || first == u'*' || first == u'\'' || first == u':') return QString();
    if (first == u'+') return part.mid(1);
    return part;
}

} // namespace

void prs4expandText(dbHndl, QString& text, std::int16_t mode)
{
    if (!text.contains(kOpen)) return;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (text[i] != kOpen) {
            out += text[i++];
            continue;
        }
        // The matching close mark: nested marks count.
        int depth = 1;
        qsizetype j = i + 1;
        for (; j < n; ++j) {
            if (text[j] == kOpen)
                ++depth;
            else if (text[j] == kClose && --depth == 0)
                break;
        }
        if (j >= n) { // a mark never closed: the rest stays as written
            out += text.mid(i);
            break;
        }
        out += expandPart(text.mid(i + 1, j - i - 1), mode);
        i = j + 1;
    }
    text = out;
}

std::int16_t prs4evalText(const QString&, const QString&) { return 0; }

QString prs4Arg(const QString& call, std::int16_t n)
{
    qsizetype start = call.indexOf(u'(');
    if (start < 0 || n < 1) return QString();
    ++start;
    for (int k = 1;; ++k) {
        // A comma outside the marked parts ends the argument.
        qsizetype end = -1;
        int depth = 0;
        for (qsizetype i = start; i < call.size(); ++i) {
            const QChar c = call[i];
            if (c == kOpen)
                ++depth;
            else if (c == kClose && depth > 0)
                --depth;
            else if (c == u',' && depth == 0) {
                end = i;
                break;
            }
        }
        // Without one: the first ")" after the last marked part.
        if (end < 0) {
            const qsizetype lastMark = call.lastIndexOf(kClose);
            end = call.indexOf(u')', std::max(start, lastMark + 1));
        }
        if (end < 0) return QString();
        if (k == n) return call.mid(start, end - start);
        start = end + 1;
    }
}
