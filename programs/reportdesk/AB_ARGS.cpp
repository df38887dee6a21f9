/*
 * Turns the arguments of report requests and the fields of borrowed tables into checked numbers,
 * amounts and dates. A value that does not fit its type leaves as a thrown ab4Fail, so the callers
 * need no range checks of their own. Results for the report's arrays are collected as text in
 * ab4Arrays and reach the engine in one evaluation at send.
 */
#include "programs/reportdesk/AB_ARGS.h"

#include "programs/reportdesk/RP_DLL.h"
#include "programs/reportdesk/RP_PARSE.h"

#include "data/BQ_FILE.h"
#include "data/BQ_FMT.h"
#include "data/CB_Z4FLD.h"
#include "data/CB_Z4REC.h"

#include <cmath>

double ab4number(const QString& request, int n) { return rp4number(rp4arg(request, n)); }

double ab4normalised(const QString& request, int n) { return rp4number(fm4numText(rp4arg(request, n))); }

std::int16_t ab4to16(double value)
{
    if (const auto r = rp4whole16(value)) return *r;
    throw ab4Fail{};
}

std::int32_t ab4to32(double value)
{
    if (const auto r = rp4whole32(value)) return *r;
    throw ab4Fail{};
}

Money ab4money(double value)
{
    const std::optional<Money> m = Money::fromDouble(value);
    if (!m) throw ab4Fail{};
    return *m;
}

QString ab4eitherDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return t;
    // The size tells the two forms apart: 20240115 is not below 3000 and passes through unchanged.
    return rp4number(t) < 3000 ? fm4dateFromText(t) : t;
}

std::int32_t ab4id(const QString& request, int n) { return ab4to32(ab4number(request, n)); }

dbHndl ab4borrowed(const char* alias) { return rp7handle(QLatin1String(alias)); }

QString ab4branch() { return fl4.branchId; }

std::int32_t ab4idField(dbHndl h, const char* name) { return ab4to32(rp4number(ab4read(h, name))); }

int ab4field(dbHndl h, const char* name) { return z4fieldNumber(h, QString::fromLatin1(name)); }

Money ab4readMoney(dbHndl h, const char* name) { return ab4money(z4readDouble(h, ab4field(h, name))); }

QString ab4read(dbHndl h, const char* name) { return z4readStr(h, ab4field(h, name)); }

ab4Arrays& ab4Arrays::number(int index, Money value)
{
    if (!parts_.isEmpty()) parts_ += QLatin1Char(';');
    parts_ += QStringLiteral("NTab(%1)=").arg(index) + rp4plain(value.toDouble());
    return *this;
}

ab4Arrays& ab4Arrays::text(int index, const QString& value)
{
    // The separator goes before each part but the first: texts "x" at 4 and "y" at 5 give
    // STab(4)="x";STab(5)="y".
    if (!parts_.isEmpty()) parts_ += QLatin1Char(';');
    parts_ += QStringLiteral("STab(%1)=\"").arg(index) + value + QLatin1Char('"');
    return *this;
}

void ab4Arrays::send() const
{
    // With nothing collected the engine is not called.
    if (!parts_.isEmpty()) rp7evaluate(QLatin1Char('{') + parts_ + QLatin1Char('}'));
}
