#pragma once
// Temporary report tables of contractors: DKTMP in the workstation's local folder, made
// empty by "#CREATEDKTMPDB_1" and filled by "#PREPAREDKTMPDB_1" with the contractors whose
// turnover reaches a threshold. The report reads DKTMP as one of its data sources; the
// fill works on the tables the report engine has open (borrowed), DKTMP among them.

#include <QString>

// "0" when DKTMP was made, "1" (after the message) when it could not be made or opened.
QString dk4createDkTmp();
// #PREPAREDKTMPDB_1(warehouse index, date from, date to, threshold, selection mark, mode).
void dk4prepareTurnover(const QString& request);
// The request when it names one of these functions: true with its answer.
bool dk4evaluate(const QString& name, const QString& request, QString* answer);
