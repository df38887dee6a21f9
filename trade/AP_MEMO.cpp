#include "trade/AP_MEMO.h"

#include "trade/opendok.h"
#include "trade/texts.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/MV_EVENT.h"
#include "ui/MV_FRM.h"
#include "ui/MV_IBOX.h"
#include "ui/MV_UTILS.h"
#include "views/MV_C7.h"
#include "views/MemoEdit.h"

#include "platform/forms/forms.h"

#include <algorithm>

namespace {

constexpr int F_OPIS = 26;
constexpr std::int16_t kLockRounds = 3;
constexpr int kMemoHeight = 3200;
constexpr int kShownInField = 15;

struct MemoCache {
    QString text;
    bool toWrite = false;
    bool has = false;
    bool confirmed = false; // the user's own text (an empty one clears the stored note)
};
MemoCache g_memo;

bool isDokument(dbHndl h) { return h != 0 && h == hDokument; }

void take(const QString& text, bool confirmed = false)
{
    g_memo.text = text;
    g_memo.toWrite = true;
    g_memo.has = !text.isEmpty();
    g_memo.confirmed = confirmed;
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

void memo4Set(const QString& text) { take(text, true); }
QString memo4Get() { return g_memo.text; }
bool memo4Has() { return g_memo.has; }

void memo4Write(dbHndl h)
{
    if (!isDokument(h) || !g_memo.toWrite) return;
    g_memo.toWrite = false;
    // A note the user emptied is cleared; an empty one merely cleared with the window
    // leaves the record's note as it is.
    if (!g_memo.text.isEmpty() || g_memo.confirmed) z4writeText(g_memo.text, h, F_OPIS);
}

int memo4Confirm(const QString& text)
{
    if ((OpenDok.dokFlags & (2 | 8)) != 0) {
        take(text, true);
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
    take(text, true);
    z4writeText(text, h, F_OPIS); // an emptied note is cleared
    // A copy of the document loaded before the note is not saved over it; the shown one,
    // current until now, has the note and stays current.
    const bool current = dbf4dokVersion(h) == OpenDok.saveCount;
    const std::int16_t version = dbf4raiseDokVersion(h);
    if (current) OpenDok.saveCount = version;
    z4flush(h); // writes and lets the record go
    g_memo.toWrite = false;
    return 1;
}

int memo4Edit(forms::Form& form, int field)
{
    int formNo = 0;
    const dbHndl h = hDokument;
    if (h == 0 || !fr7formNumber(form, &formNo)) return 0;
    c7Binding* b = c7binding(formNo, h);
    if (!b || field < 1 || field >= static_cast<int>(b->fieldMap.size())) return 0;
    const int index = b->fieldMap[static_cast<std::size_t>(field)];
    if (index <= 0 || index >= static_cast<int>(b->CtrlTbl.size())) return 0;
    forms::Control* control = b->CtrlTbl[static_cast<std::size_t>(index)];
    if (!control || forms::Screen::activeControl() != control) return 0;

    MemoEdit& w = memoEdit();
    const QString typed = c7readJ(formNo, h, field);
    const QString memo = memo4Get();
    if (typed.size() == 1 && (memo.isEmpty() || typed.at(0) != memo.at(0))) {
        w.eText->setText(typed); // the user began to type into the field
        w.eText->setSelStart(1);
    } else {
        w.eText->setText(memo);
        w.eText->setSelStart(0);
        c7writeJ(memo, formNo, h, field);
    }
    w.setCaption(trtext::memoCaption);
    const int sw = forms::Screen::width();
    const int sh = forms::Screen::height();
    const int left = std::min(form.left() + form.width() - sw / 2 - 100, sw / 2);
    const int top = std::min(form.top() + form.height() - kMemoHeight - 100, sh - kMemoHeight);
    w.move(left, top, sw / 2, kMemoHeight);
    g4fastEditAnswer = 0;
    ut7showForm(w, 1);
    if (g4fastEditAnswer != 1) return 0;
    const QString text = w.eText->text();
    if ((OpenDok.dokFlags & (2 | 8)) != 0) {
        memo4Confirm(text);
        c7writeJ(text.left(kShownInField), formNo, h, field);
    } else if (memo4Confirm(text) == 1) {
        c7writeJ(text, formNo, h, field);
    }
    return 1;
}
