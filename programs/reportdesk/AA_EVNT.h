#pragma once
// The report manager's event hook (the AB_EVNT stage before the AA_EVNT stage) and the
// job runner on the report engine.

#include "ui/MV_EVENT.h"

#include <QString>

constexpr int16 EVNT_RP_BORROWED = 1051;
constexpr int16 EVNT_RP_JOBEND = 1052;
constexpr int16 EVNT_RP_FUNCTION = 1054;

void rp7hook(int16& code, int16& source, int16& handle, int16& result);
void rp7hookAB(int16& code, int16& source, int16& handle, int16& result);

void rp7runJob(const QString& action, const QString& title);
void rp7setupEngine(const QString& verb, const QString& report, const QString& alias, long record,
                    const QString& title);
bool rp7generatePreview(const QString& report, long record, const QString& alias);
void rp7printDirect(const QString& report, long record, const QString& alias);
void rp7printPages(int first, int last, int copies);
// The end of a job (also when its preview closes).
void rp7jobEnd();
bool rp7pages();
bool rp7engineBusy();
// The print window sets it while it fills its fields.
void rp7setEngineBusy(bool busy);
// The calling program of the job that ran last.
QString rp7lastCaller();
// The folder PDF output goes to and the file of the next direct print (tests read it).
QString rp7pdfFile();
void rp7jobsResetForTests();
