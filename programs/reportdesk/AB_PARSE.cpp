/*
 * Takes a report function request, finds the function that answers its name and returns the text.
 * The temporary report tables are asked first, then the families by the beginning of the name,
 * then the named functions, and the retired names last. Some families answer an unfamiliar name
 * with empty text, while the other paths echo it in "?(...)". Failures of range or conversion
 * raised on the way are caught at the entry point.
 */
#include "programs/reportdesk/AB_PARSE.h"

#include "programs/reportdesk/AB_ARGS.h"
#include "programs/reportdesk/AB_DOK.h"
#include "programs/reportdesk/AB_KAS.h"
#include "programs/reportdesk/AB_TOW.h"
#include "programs/reportdesk/R_SEL_DOK_DK.h"

#include "programs/reportdesk/RP_DLL.h"
#include "programs/reportdesk/RP_PARSE.h"

#include "data/BQ_FMT.h"
#include "ui/MV_EVENT.h"

#include "platform/text/cp1250.h"

#include <stdexcept>

namespace {

// Echoes the name in the report's own letter case: "#Abc(1)" gives "?(#Abc)".
QString unknown(const QString& written) { return QStringLiteral("?(") + written + QLatin1Char(')'); }

// Both texts are UTF-8, because the messages hold Polish letters.
struct Retired {
    const char* name;
    const char* message;
};

// Retired names whose answer is the empty text.
const Retired kRetired[] = {
    {"#FAK_OSOBA", "#FAK_OSOBA już nie działa"},
    {"#FAK_MAGAZYN", "#FAK_MAGAZYN już nie działa"},
    {"#FAK_MAGAZYN2", "#FAK_MAGAZYN2 już nie działa"},
    {"#LICZVAT", "#LICZVAT zastąpić przez #VATCOUNT"},
    {"#LICZRABAT", "Nie działa: #LICZRABAT"},
    {"#DOKS_WARTOSCIVAT", "Nie działa: #DOKS_WARTOSCIVAT"},
    {"#CREATEZALDKDB", "Nie działa: #CREATEZALDKDB"},
    {"#PREPAREZALDKDB", "Nie działa: #PREPAREZALDKDB"},
    {"#CREATEKONTODB", "Nie działa: #CREATEKONTODB"},
    {"#PREPAREKONTODB", "Nie działa: #PREPAREKONTODB"},
    {"#PREPAREKASAINDEX_1", "Nie działa: #PREPAREKASAINDEX_1"},
    {"#PREPAREKASAINDEX_2", "Nie działa: #PREPAREKASAINDEX_2"},
    {"#TMPKASACOUNT_1", "Nie działa: #TMPKASACOUNT_1"},
    {"#MAG_STATE", "Nie działa: #MAG_STATE"},
};

// A retired name: its message, then its answer; false for any other name.
bool retired(const QString& name, const QString& request, QString* answer)
{
    for (const Retired& r : kRetired) {
        if (name != QString::fromUtf8(r.name)) continue;
        showPlainMessage(QString::fromUtf8(r.message));
        // Emptied here because the caller returns this answer as the function's result.
        answer->clear();
        return true;
    }
    // The receivables' retired names, while the documents table is borrowed.
    static const std::pair<const char*, const char*> receivables[]
        = {{"#NAL_ZAL", "Nie działa: #NAL_ZAL"},
           {"#NAL_OKRES", "Nie działa: #NAL_OKRES"},
           {"#NAL_SUMAWPLAT", "#NAL_SUMAWPŁAT -> KAS_SUMAWPŁAT"},
           {"#NAL_ODSETKI", "Nie działa: #NAL_ODSETKI"}};
    for (const auto& [retiredName, message] : receivables) {
        // Without DOKUMENT the name is passed over, and the search goes on as if it were not
        // retired.
        if (name != QLatin1String(retiredName) || rp7handle(QStringLiteral("DOKUMENT")) == 0) continue;
        showPlainMessage(QString::fromUtf8(message));
        answer->clear();
        // This name still gives a formatted zero amount when both tables are borrowed; otherwise
        // its answer stays empty.
        if (name == QLatin1String("#NAL_ODSETKI") && rp7handle(QStringLiteral("OSOBY"))
            && rp7handle(QStringLiteral("SLOWNIK")))
            *answer = fm4money(fmValue(Money()));
        return true;
    }
    // An argument beginning with "l" or "L" gives "LIFO"; anything else, an empty one included,
    // gives "FIFO".
    if (name == QLatin1String("#MAG_LIFOFIFO")) {
        showPlainMessage(QStringLiteral("Nie działa:"));
        *answer = rp4arg(request, 1).startsWith(QLatin1Char('L'), Qt::CaseInsensitive) ? QStringLiteral("LIFO")
                                                                                       : QStringLiteral("FIFO");
        return true;
    }
    return false;
}

} // namespace

namespace {

// The name is in capitals for comparing, while the written form serves only the "?(...)" echo. The
// order of the tests matters: a name dk4evaluate accepts never reaches the families.
QString dispatch(const QString& name, const QString& written, const QString& request)
{
    QString answer;
    // The temporary report tables answer by their own names.
    if (dk4evaluate(name, request, &answer)) return answer;
    // The families answer alone.
    if (name.startsWith(QLatin1String("#DOK")) || name == QLatin1String("#FAK_NAZWAS")
        || name == QLatin1String("#FAK_NAZWA1"))
        return retired(name, request, &answer) ? answer : ab4dok(name, request);
    if (name.startsWith(QLatin1String("#TOW"))) return ab4tow(name, request);
    if (name.startsWith(QLatin1String("#KAS"))) return ab4kas(name, request);
    if (name.startsWith(QLatin1String("#TAXBOOK"))) return ab4taxbook(name, request);
    // This beginning covers "#MAGAZYN" too. The retired names are tried first, so "#MAG_STATE"
    // shows its message before ab4mag is asked.
    if (name.startsWith(QLatin1String("#MAG"))) {
        if (retired(name, request, &answer) || ab4mag(name, request, &answer)) return answer;
        return unknown(written);
    }
    if (name.startsWith(QLatin1String("#NAL"))) {
        // The receivables answer only while the documents are borrowed.
        if (rp7handle(QStringLiteral("DOKUMENT")) == 0) return QString();
        if (retired(name, request, &answer) || ab4nal(name, request, &answer)) return answer;
        return unknown(written);
    }
    // A working function takes precedence here: a name such as "#LICZVAT" gets its retired message
    // only if ab4named declines it.
    if (ab4named(name, request, &answer)) return answer;
    if (retired(name, request, &answer)) return answer;
    return unknown(written);
}

} // namespace

QString ab4evaluate(const QString& request)
{
    // Without a parenthesis the whole request is the name. Only the name is put in capitals; the
    // arguments stay as written in the request.
    const qsizetype paren = request.indexOf(QLatin1Char('('));
    const QString written = paren >= 0 ? request.left(paren) : request;
    const QString name = cp1250::upperText(written);
    // A step that cannot be done (a number beyond its bits, an amount beyond range) ends
    // the function with the empty text; the report goes on.
    try {
        return dispatch(name, written, request);
    } catch (const ab4Fail&) {
    } catch (const std::overflow_error&) {
    }
    // The function may have set a money or number type before it failed, so the type is put back
    // to text to suit the empty answer. Exceptions of other types pass on to the caller.
    rp4setResultType(RP4_TEXT);
    return QString();
}
