#include "trade/opendok.h"

#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "ui/T_ACCESS.h"

#include <algorithm>

OpenDokRecord OpenDok;
DokSettings dokSettings;

void dok__resetForTests()
{
    OpenDok = OpenDokRecord{};
    dokSettings = DokSettings{};
}

bool dok__RightEdit()
{
    constexpr int F_KW = 29;
    constexpr std::int16_t kRightOthersDocuments = 28;
    if (OpenDok.IDF <= 0) return true;
    const dbHndl h = hDokument;
    if (h != 0 && OpenDok.recNo > 0 && (z4recNo(h) == OpenDok.recNo || z4go(h, OpenDok.recNo) == 0)) {
        const QString issuer = z4readChars(h, F_KW).toUpper();
        const QString user = a4scrambleUser().trimmed().toUpper();
        const qsizetype n = std::min(issuer.size(), user.size());
        if (issuer.left(n) == user.left(n)) return true;
    }
    return a4checkRight(kRightOthersDocuments);
}
