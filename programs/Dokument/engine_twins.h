#pragma once
// The engine operations that the documents program's start needs before their modules
// come (the stock history's valuation order, the delivery lots' settlement order, the
// receivables settings and the settlement window's settings), in their smallest working
// form: the two company-wide control records are read, and made once when missing. The
// modules of the stock history, the delivery lots, the receivables and the settlement
// window replace this file.

#include <QString>

// The valuation order: true for LIFO, false for FIFO.
extern bool FifoLifo;
// The lots' settlement order: "", "GFP", "GPF", "FPG" or "PFG", as the delivery lots
// read it at start (roz4LoadOrder).
extern QString RozlOrder;

// Reads the valuation control record of TOW_DOK; on an empty database asks once for FIFO
// or LIFO (the program ends when the choice is not confirmed); on a table with records
// and no control record FIFO. A missing record is appended under the table's lock.
void his4LoadFifoLifo();
// The settlement of payments is manual.
void nal4Init();
void Roz_ReadIni();
void Roz_WriteIni();

void engineTwinsResetForTests();
