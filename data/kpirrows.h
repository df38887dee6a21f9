#pragma once
// The control rows of the ledger table KPiR, found or made once: the sums row of a month
// ("-S", REJ blank) or of a VAT register in a month ("-S", REJ the register), the
// thresholds row of a year ("-P", company 0) and the settings row of a year ("--"). The
// ledger and the income-tax module (which links nothing of the ledger) both find their
// rows here.
//
// A finder clears the table's filter and leaves it on the row found or made. A row is
// appended only when a second seek, made while the table's append bytes are held, still
// finds none: two workstations making one month's row make one. The month row's key
// carries the blank register, so that a register's row is never taken for it.

#include "data/BQ_DBLIST.h"

#include <QString>
#include <cstdint>
#include <functional>

// How a new control row reaches its table: the record number (0 or below on failure).
// The ledger appends through its journal; without one a plain z4append.
using kp4AppendFn = std::function<std::int32_t(dbHndl)>;

// The key of the row by the tag TaxbookTYP.
QString kp4monthRowKey(const QString& branch, const QString& month);

// The row's record number; 0 when missing and not to be made, or when making failed.
// `made`, when given, tells whether this call appended it. `more` fills further fields
// of a new row (before its kind).
std::int32_t kp4sumsRow(dbHndl h, std::int32_t company, const QString& month, std::int32_t registerNo, bool create,
                        const kp4AppendFn& append = {});
std::int32_t kp4yearRow(dbHndl h, std::int32_t company, const QString& year, bool create,
                        const kp4AppendFn& append = {}, const std::function<void()>& more = {}, bool* made = nullptr);
// Any row of the key, by the same rule.
std::int32_t kp4findOrMake(dbHndl h, const QString& key, bool create, const std::function<void()>& fill,
                           const kp4AppendFn& append = {}, bool* made = nullptr);
