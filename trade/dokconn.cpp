#include "trade/dokconn.h"

#include "trade/opendok.h"
#include "trade/texts.h"

#include "data/BQ_FILE.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/T3_DEF.h"
#include "platform/text/cp1250.h"
#include "ui/MV_IBOX.h"

#include <set>

namespace {

// DOKUMENT
constexpr int F_DK_IDF = 2;
constexpr int F_DK_IDF2 = 3;
constexpr int F_DK_RDOK = 8;
constexpr int F_DK_TYP = 9;
constexpr int F_DK_FLAGS = 10;

const QString kTagIdf = QStringLiteral("DokIDF");
const QString kTagIdf2 = QStringLiteral("DokIDF2");
// The first correction letter follows this code; the last one may be this.
constexpr int kBeforeFirstLetter = 64;
constexpr int kLastLetter = 250;
// Switch positions of FLAGS (T3_DEF).
constexpr int kSwLocked = 6, kSwCorrected = 7, kSwPosted = 10, kSwFiscalised = 12;

QString branch() { return OpenDok.IDLAN.isEmpty() ? fl4.branchId : OpenDok.IDLAN; }
QString typChar(int n) { return z4readChars(hDokument, F_DK_TYP).mid(n - 1, 1); }
QString stateOf(const QString& typ) { return typ.left(1).trimmed().isEmpty() ? QStringLiteral("S") : typ.left(1); }
bool seekDoc(const QString& kind, std::int32_t id)
{
    return z4seek(hDokument, kTagIdf, dbf4keyDokIDF(branch(), id, kind)) == 0;
}
bool closedFlags(const QString& flags)
{
    docFlags f;
    df4unpackFlags(flags, f);
    return f.sw[kSwLocked] || f.sw[kSwCorrected] || f.sw[kSwPosted] || f.sw[kSwFiscalised];
}
bool bit(std::int32_t b) { return (dokSettings.autoDokument & b) != 0; }

} // namespace

void dok__ConnRules(QString& kind, bool& generate, bool& approve)
{
    const OpenDokRecord& d = OpenDok;
    const QString k = d.RDOK;
    QString partner;
    generate = approve = false;
    if (k == QLatin1String("V")) {
        partner = QStringLiteral("W");
        generate = bit(1);
        approve = bit(2);
    } else if (k == QLatin1String("R")) {
        partner = QStringLiteral("W");
        generate = bit(4);
        approve = bit(8);
    } else if (k == QLatin1String("G")) {
        partner = QStringLiteral("W");
        generate = approve = true;
    } else if (k == QLatin1String("D")) {
        partner = QStringLiteral("P");
    } else if (k == QLatin1String("W")) {
        partner = kind == QLatin1String("R") ? QStringLiteral("R") : QStringLiteral("V");
        generate = bit(64);
        approve = bit(128);
    } else if (k == QLatin1String("P")) {
        partner = QStringLiteral("D");
        generate = approve = d.rozlCode.left(1) != QLatin1String("F");
    } else if (k == QLatin1String("O")) {
        partner = QStringLiteral("Y");
        generate = approve = true;
    } else if (k == QLatin1String("A") || k == QLatin1String("C") || k == QLatin1String("B")) {
        partner = QStringLiteral("Z");
        generate = approve = true;
    } else {
        return;
    }
    kind = partner;
    if (partner != QLatin1String("Z")) {
        if (d.connMode != 0) generate = false;
        if (d.connMode == 1 && d.connState != QLatin1String("S")) approve = false;
    }
    if (d.toReceipt || d.archival || d.noStockControl) generate = approve = false;
}

void dok__LocateConn(bool reset)
{
    OpenDokRecord& d = OpenDok;
    if (reset) d.connRecNo = 0;
    if (d.connMode != 1 || d.connRecNo != 0 || hDokument == 0) return;
    const bool bySecond
        = d.RDOK == QLatin1String("O") || d.RDOK == QLatin1String("Y") || d.isCorrection || d.isReturn || d.toReceipt;
    const db4KeepState keep(hDokument);
    if (seekDoc(d.srcKind, bySecond ? d.IDF2 : d.IDF)) d.connRecNo = z4recNo(hDokument);
}

bool dok__ConnLockCheck(bool show)
{
    const OpenDokRecord& d = OpenDok;
    if (d.connMode != 1 || hDokument == 0) return false;
    const QString k = d.RDOK, s = d.srcKind;
    auto in = [](const QString& x, const char* set) {
        return x.size() == 1 && QByteArray(set).contains(x.at(0).toLatin1());
    };
    const bool pair = (in(k, "GVR") && s == QLatin1String("W")) || (k == QLatin1String("W") && in(s, "GVR"))
        || (k == QLatin1String("D") && in(s, "PJ")) || (in(k, "PJ") && s == QLatin1String("D"));
    if (!pair) return false;
    bool closed = false;
    {
        const db4KeepState keep(hDokument);
        closed = seekDoc(s, d.IDF) && closedFlags(z4readChars(hDokument, F_DK_FLAGS));
    }
    if (closed && show) ib7msg(trtext::connClosed.arg(df4kindText(s, 2)), 16);
    return closed;
}

std::int32_t dok__FindSourceWz()
{
    const OpenDokRecord& d = OpenDok;
    if (hDokument == 0) return 0;
    const db4KeepState keep(hDokument);
    std::set<std::int32_t> seen;
    bool found = seekDoc(d.srcKind, d.IDF2);
    // A chain that comes back to a document already passed ends with none.
    while (found && seen.insert(z4recNo(hDokument)).second) {
        if (z4readStr(hDokument, F_DK_RDOK) != d.RDOK) {
            if (typChar(2) != QLatin1String("W")) return 0;
            if (!seekDoc(QStringLiteral("W"), z4readLong(hDokument, F_DK_IDF))) return 0;
            return stateOf(z4readChars(hDokument, F_DK_TYP)) == QLatin1String("Z") ? z4recNo(hDokument) : 0;
        }
        found = seekDoc(typChar(2), z4readLong(hDokument, F_DK_IDF2));
    }
    return 0;
}

bool dok__NextKorMark()
{
    OpenDokRecord& d = OpenDok;
    int highest = kBeforeFirstLetter;
    if (hDokument != 0 && d.IDF2 > 0) {
        const db4KeepState keep(hDokument);
        z4setFilterExpr(hDokument, QString());
        z4hideDeleted(hDokument, 1);
        QString tag = kTagIdf2;
        const QString key = QStringLiteral("%1").arg(d.IDF2, 7, 10, QLatin1Char('0'));
        for (std::int16_t r = z4setRange(hDokument, RANGE_KEYS, tag, key, key); r == 0; r = z4skip(hDokument, 1)) {
            const QString c = z4readChars(hDokument, F_DK_TYP).mid(3, 1);
            const int code = c.isEmpty() ? ' ' : cp1250::fromChar(c.at(0).unicode());
            highest = std::max(highest, code);
        }
    }
    if (highest >= kLastLetter) {
        d.korMark.clear();
        return true;
    }
    d.korMark = QString(QChar(cp1250::toChar(static_cast<unsigned char>(highest + 1))));
    return false;
}

void dok__ConnInstall()
{
    dok__setConnLockCheck([](bool show) { return dok__ConnLockCheck(show); });
    dok__setFindSourceWz([] { return dok__FindSourceWz(); });
}
