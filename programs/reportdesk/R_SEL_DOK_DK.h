#pragma once
// Temporary report tables: DKTMP in the workstation's local folder, made empty by
// "#CREATEDKTMPDB_1" and filled by "#PREPAREDKTMPDB_1" with the contractors whose turnover
// reaches a threshold (the fill works on the tables the report engine has open, DKTMP
// among them); TDOKTMP with the lines of one document by storage location. The report
// reads the table as one of its data sources.

#include <QString>

// "0" when DKTMP was made, "1" (after the message) when it could not be made or opened.
QString dk4createDkTmp();
// #PREPAREDKTMPDB_1(warehouse index, date from, date to, threshold, selection mark, mode).
void dk4prepareTurnover(const QString& request);
// #PREPAREDKTMPDB_3(flags, account, date, selection mark): the contractors with unsettled
// receivables (flag 1) or liabilities (flag 2) of the account (0 every account) due by the
// date, customers only with flag 8, suppliers only with flag 16.
void dk4prepareDues(const QString& request);
// "#CREATETOWDOKDB": TDOKTMP made anew in the local folder and filled with the lines of the
// running job's document (its record number the queue command's fourth item), each with
// the storage location of its goods item in the document's warehouse.
void dk4createTowDok();
// "#CREATETROZTMP": TROZTMP made anew in the local folder; "0" when it was made and opened.
QString ab4createRozTmp();
// #PREPARETROZTMP(flags, supplier id, group): the supplier's delivery lots into TROZTMP;
// "0" done, "-1" when the flags take nothing, a table is not open or an append failed.
QString ab4prepareRozTmp(const QString& request);
// The request when it names one of these functions: true with its answer.
bool dk4evaluate(const QString& name, const QString& request, QString* answer);
