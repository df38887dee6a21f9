#pragma once
// Small routines of the document window, the line entry and the re-pricing: the next
// contractor number, the contractor's block and payment-term checks, the sale price of
// the current goods card and positioning the goods table on a goods item. They work on
// the tables the program opened (hOsoby, hTowHurt) and the open document (OpenDok).
//
//   const QString due = ut4CheckTermin(payDate, issueDate, true); // stored yyyymmdd texts

#include "data/BQ_FILE.h"

#include <QString>
#include <cstdint>

// The highest INDEKS of the program's branch in OSOBY + 1, or 1 when there is none; the
// table is left as it was.
std::int32_t ut4NextOsobaIndeks();
// True when the current OSOBY record is blocked (FLAGS digit 1, bit 1); with show the
// user is told so.
bool ut4OsobaBlocked(bool show);
// The payment date (stored form), cut to the document contractor's longest term
// (MAXPLAT days after the issue date, today when empty) when it lies beyond it. A user
// with right 29 keeps the date: warned in an interactive call, unchecked otherwise.
QString ut4CheckTermin(const QString& payDate, const QString& issueDate, bool interactive);
// The current goods card's sale price: retail or wholesale, gross or net.
double ut4TowCena(bool retail, bool gross);
// 0 when TOW_HURT is on the goods item; with checkCurrent a card already current is not
// sought again; otherwise the seek's result.
std::int16_t ut4GoTow(std::int32_t goods, bool checkCurrent);
