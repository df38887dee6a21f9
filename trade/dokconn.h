#pragma once
// Linked documents: the partner kinds a document generates or keeps in step (invoice and
// goods issue, purchase and goods receipt, transfer out and in, sales correction and its
// return), the lookup of the partner, the test of a closed partner, the goods issue at the
// start of a correction chain and the letters of corrections. Every routine works on the
// open document (opendok.h).

#include <QString>
#include <cstdint>

// The partner kind of the open document (in: the kind to start from, out: the partner's;
// a kind without a partner stays as it was), and whether the partner is generated and
// approved with it.
void dok__ConnRules(QString& kind, bool& generate, bool& approve);
// Sets connRecNo when it is 0 and connMode is 1 (reset first empties it).
void dok__LocateConn(bool reset);
// True when the partner is closed (locked, corrected, posted or fiscalised); with show
// set the refusal is shown.
bool dok__ConnLockCheck(bool show);
// The record of the approved goods issue at the start of a sales correction's chain; 0
// when there is none.
std::int32_t dok__FindSourceWz();
// The next correction letter into korMark: false; true (korMark empty) when the letters
// are used up.
bool dok__NextKorMark();

// Registers the closed-partner test and the goods-issue lookup with the open document.
void dok__ConnInstall();
