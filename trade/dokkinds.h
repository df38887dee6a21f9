#pragma once
// Document kinds and their profiles. What a document of a kind may do in a state is one
// 55-character profile string per pair of state ("S" saved, "Z" approved) and kind
// letter, parsed by position into the switches of the open document; the stock effect
// of its lines is a two-sign code taken from the kind's pattern by the pair of its own
// state and the state of its connected document. Beside them: the captions, the
// default state field, the rights of each kind and the adjustments of a loaded profile.
//
// Every routine works on the open document (opendok.h).

#include "trade/opendok.h"

#include <QString>
#include <cstdint>
#include <vector>

// --- The tables ----------------------------------------------------------------------------
struct DokFlagsEntry {
    const char* key; // state + kind
    const char* flags; // 55 characters
};
// The 54 pairs in the order of the table.
const std::vector<DokFlagsEntry>& dok__FlagsTable();
// The profile string of a pair, "" for a pair that has none.
QString dok__FlagsOf(const QString& key);
// Parses a profile string into switches by position (no other effect).
DokProfile dok__ParseFlags(const QString& flags);

// The stock-effect pattern of a kind: a row of three-character triples, "" for none.
QString dok__ModMagPattern(const QString& kind);
// The triple (1 to 8) that a trimmed state pair chooses; 0 for an unknown pair.
int dok__ModMagTriple(const QString& pair);

// What the engine knows of a kind beside its profile.
struct DokKindInfo {
    char kind;
    std::int16_t issueRight;
    std::int16_t approvedEditRight;
    std::int16_t numberingSlot; // entry of dictionary group 30; 0 none
    char connectedKind; // the kind generated or updated for it (W: V, or R when asked); 0 none
};
// The kind's entry; nullptr for a letter outside the table.
const DokKindInfo* dok__KindInfo(const QString& kind);

// --- The routines ----------------------------------------------------------------------
// Looks the profile up for state + kind (state "S" when blank) and parses it into the
// open document: 0; -1 with two beeps and a note for an unknown pair (the switches stay).
std::int16_t dok__LoadFlags(const QString& kind, const QString& state);
// The stock-effect code: "" kind means the open document's, "" pair its own pair.
QString dok__LoadModMag(const QString& kind = QString(), const QString& pair = QString());
// Caption texts: 1 title, 2 second-number caption, 3 party caption, 4 date caption.
QString dok__KindText(int selector, const QString& kind);
QString dok__DefaultTyp(const QString& kind);
void dok__SetKind(const QString& kind);
void dok__InitModMag();
void dok__LoadKindNames();
// The right tests of a kind ("" kind: the open document's), with the refusal message.
bool dok__RightIssue(const QString& kind = QString());
bool dok__RightEditApproved(const QString& kind = QString());
// The adjustments after a profile load of the open document.
void dok__AdjustFlags();

// Whether a global re-pricing runs: the warehouse operations register their answer; until
// then none runs.
void dok__setRepricingProbe(bool (*probe)());
bool dok__RepricingActive();
