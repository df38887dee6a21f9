/*
 * Turns the current records of KASA, DOKUMENT and OSOBY into display text and puts typed text back
 * into KASA. Reads enter through kas__FieldText, which picks a helper by table handle; writes
 * enter through kas__FieldWrite, which takes KASA alone. All of it works on whichever record each
 * table stands on, so the caller positions the table first. Texts about a paid document move
 * DOKUMENT only for the length of a callback, while contractor texts leave OSOBY on the record
 * they looked up.
 */
#include "programs/Kasa/KAS_REC.h"

#include "trade/T3_NAL.h"
#include "trade/dokfields.h"
#include "trade/kasfields.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_STATE.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4NAV.h"
#include "data/CB_Z4REC.h"
#include "data/T3_DBF.h"
#include "data/dictionary.h"

#include "ui/T_ACCESS.h"

namespace {

constexpr int kAccounts = 8, kStations = 12;

QString kind() { return z4readChars(hKasa, F_KS_TYP); }
bool isCorrection() { return kind().startsWith(QLatin1Char('G')); }
QString branchOf(dbHndl h) { return z4readChars(h, 1).left(1); }
QString money(Money m) { return fm4money(fmValue(m)); }

// Whether the contractor's TYP marks him locked (its fifth character above a blank).
bool lockedContractor() { return z4readChars(hOsoby, F_OS_TYP).mid(4, 1) > QLatin1String(" "); }

// The paid document of the line that KASA stands on, run with DOKUMENT on it (its state
// put back afterwards); `missing` when it is not found.
template <class F, class G> auto withPaidDocument(F found, G missing)
{
    // Held until the callback has returned, so callbacks must hand back finished values; anything
    // read from DOKUMENT later comes from the restored record.
    db4KeepState keep(hDokument);
    const QString key = dbf4keyDokIDF(branchOf(hKasa), z4readLong(hKasa, F_KS_IDF), z4readChars(hKasa, F_KS_RDOK));
    if (hDokument == 0 || z4readLong(hKasa, F_KS_IDF) <= 0 || z4seek(hDokument, QStringLiteral("DokIDF"), key) != 0)
        return missing();
    return found();
}

// Valid only while DOKUMENT stands on the paid document, hence its use inside withPaidDocument
// callbacks.
Money unpaid() { return nal4Kwota() - nal4Splata(); }

QString contractorText(int field)
{
    const std::int32_t id = z4readLong(hKasa, F_KS_IDDK);
    // Tested before the id, so that a correction without a contractor stays blank instead of
    // reading "(anonim)".
    if (field == 31 && isCorrection()) return QString();
    if (id <= 0) return field == 31 ? QStringLiteral("(anonim)") : QString();
    // This may move OSOBY, and the field reads below depend on it. A missing contractor with id 57
    // shows as "?57", except in the address field, which stays blank.
    if (!kas__FindContractor()) return field == 33 ? QString() : QStringLiteral("?") + QString::number(id);
    switch (field) {
        case 30: return z4readText(hOsoby, F_OS_INDEKS).trimmed();
        case 31: return z4readStr(hOsoby, F_OS_NAZWA);
        case 32: return z4readStr(hOsoby, F_OS_NAZWASK);
        default: {
            QString text = (lockedContractor() ? QStringLiteral("       Adres: ") : QStringLiteral("Adres: "))
                + kas__FieldText(hOsoby, 43);
            const QString phone = z4readStr(hOsoby, F_OS_TEL);
            if (!phone.isEmpty()) text += QStringLiteral("  tel. ") + phone;
            return text;
        }
    }
}

QString kasaText(int field)
{
    switch (field) {
        case 20: return z4readDateText(hKasa, F_KS_CDATA);
        case 21:
            if (isCorrection()) return QStringLiteral("(nd)");
            return slow4getText(branchOf(hKasa), kAccounts, z4readLong(hKasa, F_KS_KONTO), kSlowText1);
        case 22: return slow4getText(branchOf(hKasa), kStations, z4readLong(hKasa, F_KS_STKAS), kSlowText1);
        case 30:
        case 31:
        case 32:
        case 33: return contractorText(field);
        case 35: return nal4KasTypText(kind());
        case 36: return kind().mid(1, 1);
        case 37: return z4readDateText(hKasa, F_KS_CDATAW);
        case 38: return withPaidDocument([] { return money(nal4Kwota()); }, [] { return money(Money()); });
        case 39: {
            // Adds this line's own payment back, giving what was due before it: with a gross of
            // 100, 30 paid in total and a line of 30, the result is 70 + 30 = 100. Without a paid
            // document it is the line's amount alone.
            const Money line = Money::fromDouble(z4readDouble(hKasa, F_KS_KWOTA)).value_or(Money());
            return money(withPaidDocument([] { return unpaid(); }, [] { return Money(); }) + line);
        }
        case 40: return withPaidDocument([] { return money(unpaid()); }, [] { return money(Money()); });
        case 41: return withPaidDocument([] { return z4readDateText(hDokument, F_DK_DATA); }, [] { return QString(); });
        case 42:
            return withPaidDocument([] { return z4readDateText(hDokument, F_DK_CDATAP); }, [] { return QString(); });
        case 43:
        case 44: return money(Money::fromDouble(z4readDouble(hKasa, F_KS_KWOTA)).value_or(Money()));
        case 45: return z4readStr(hKasa, F_KS_NUMER);
        default: return QString();
    }
}

QString dokumentText(int field)
{
    switch (field) {
        case 40: return z4readDateText(hDokument, F_DK_CDATAP);
        case 41: {
            const QString number = z4readStr(hDokument, F_DK_NUMER);
            // A document whose RDOK starts with "$" is described by its two number fields joined,
            // or by a placeholder if both are blank; others get "za " and the number.
            if (z4readChars(hDokument, F_DK_RDOK).left(1) != QLatin1String("$")) return QStringLiteral("za ") + number;
            const QString joined = (number + QLatin1Char(' ') + z4readStr(hDokument, F_DK_NUMER2)).trimmed();
            return joined.isEmpty() ? QStringLiteral(" (bez opisu)") : joined;
        }
        case 43: return money(nal4Kwota());
        default: return QString();
    }
}

} // namespace

bool kas__FindContractor()
{
    const std::int32_t id = z4readLong(hKasa, F_KS_IDDK);
    if (id <= 0 || hOsoby == 0) return false;
    const QString branch = branchOf(hKasa);
    // Skips the seek when OSOBY already stands on the contractor. The position is tested before
    // the fields are read, and the branch must match as well as the id.
    if (z4recNo(hOsoby) > 0 && !z4eof(hOsoby) && z4readLong(hOsoby, F_OS_IDDK) == id && branchOf(hOsoby) == branch)
        return true;
    return z4seek(hOsoby, QStringLiteral("DkIDDK"), dbf4keyDkIDDK(branch, id)) == 0;
}

QString kas__FieldText(dbHndl h, int field)
{
    // Must come before the comparisons: a table that is not open also has handle 0 and would
    // otherwise match.
    if (h == 0) return QString();
    if (h == hKasa) return kasaText(field);
    if (h == hDokument) return dokumentText(field);
    if (h == hOsoby && field == 43)
        return z4readStr(hOsoby, F_OS_KODMIASTO) + QLatin1Char(' ') + z4readStr(hOsoby, F_OS_ULNR);
    return QString();
}

void kas__FieldWrite(dbHndl h, int field, const QString& text)
{
    if (h == 0 || h != hKasa) return;
    const QString branch = branchOf(hKasa);
    switch (field) {
        case 20:
        case 41: z4writeDateText(text, hKasa, F_KS_CDATA); break;
        case 37: z4writeDateText(text, hKasa, F_KS_CDATAW); break;
        case 21:
        case 22: {
            // The typed text is looked up as a prefix of the dictionary's first text; with no
            // entry found, the stored number stays as it was.
            const int n = slow4findNrPrefix(branch, field == 21 ? kAccounts : kStations, text, kSlowText1);
            if (n > 0) z4writeLong(n, hKasa, field == 21 ? F_KS_KONTO : F_KS_STKAS);
            break;
        }
        // The typed text is not used here; the write stamps the current user into KW.
        case 31: z4writeStr(a4scrambleUser(), hKasa, F_KS_KW); break;
        case 43:
            // Text that does not parse as an amount leaves KWOTA unchanged.
            if (const std::optional<Money> m = z4typedNumber(text, QStringLiteral("KASA.KWOTA")))
                z4writeDouble(m->toDouble(), hKasa, F_KS_KWOTA);
            break;
        default: break;
    }
}
