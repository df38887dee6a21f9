#include "trade/AP_MEMO.h"

#include "trade/opendok.h"
#include "trade/texts.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_IBOX.h"

namespace {

constexpr int F_OPIS = 26;
constexpr std::int16_t kLockRounds = 3;

struct MemoCache {
    QString text;
    bool toWrite = false;
    bool has = false;
};
MemoCache g_memo;

bool isDokument(dbHndl h) { return h != 0 && h == hDokument; }

void take(const QString& text)
{
    g_memo.text = text;
    g_memo.toWrite = true;
    g_memo.has = !text.isEmpty();
}

} // namespace

void memo4Clear(dbHndl h)
{
    if (isDokument(h)) take(QString());
}

void memo4Load(dbHndl h)
{
    if (isDokument(h)) take(z4readText(h, F_OPIS));
}

void memo4Set(const QString& text) { take(text); }
QString memo4Get() { return g_memo.text; }
bool memo4Has() { return g_memo.has; }

void memo4Write(dbHndl h)
{
    if (!isDokument(h) || !g_memo.toWrite) return;
    g_memo.toWrite = false;
    if (!g_memo.text.isEmpty()) z4writeText(g_memo.text, h, F_OPIS);
}

int memo4Confirm(const QString& text)
{
    if ((OpenDok.dokFlags & (2 | 8)) != 0) {
        take(text);
        return 1;
    }
    const dbHndl h = hDokument;
    if (h == 0 || OpenDok.recNo <= 0 || (OpenDok.dokFlags & 1) != 0) return 0;
    std::int32_t rec = OpenDok.recNo;
    if (z4go(h, rec) != 0 || z4lockWait(h, rec, kLockRounds) != 0) {
        suiteBeep();
        ib7msg(trtext::memoLockFailed, 16);
        return 0;
    }
    take(text);
    z4writeText(text, h, F_OPIS);
    z4flush(h); // writes and lets the record go
    g_memo.toWrite = false;
    return 1;
}
