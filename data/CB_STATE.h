#pragma once
// State cells: a pool of 60 numbered cells, each holding what a piece of code changes
// when it borrows an open table for a moment (order, range, filter, position and the
// hide-deleted switch), so that the table can be put back exactly as it was. A cell is
// taken by db4StateSave and freed by db4StateLoad. The module also keeps the small
// helpers that store a number or four flags as one digit character in a text field.

#include "data/BQ_DBLIST.h"
#include "data/CB_Z4NAV.h"

#include <QString>
#include <array>
#include <cstdint>

constexpr int maxDbStates = 60;

// Record numbers of a cell beside real ones.
enum : std::int32_t {
    DBSTATE_PAST_END = -10, // the table stood past its last record
    DBSTATE_NO_RECORD = -20, // the table had no current record
};

struct dbState {
    dbHndl handle = 0; // 0: the cell is free
    std::int32_t recNo = 0;
    std::int16_t rangeMode = 0;
    QString tagName;
    TAG4* tag = nullptr; // the engine's selected tag; nullptr for a virtual table
    QString rangeFrom;
    QString rangeTo;
    QString rangeUpper;
    std::int16_t filterOn = 0;
    QString filter;
    std::int16_t recLocked = 0; // this program held the record's lock at the save
    std::int16_t hideDeleted = 0;
};

// Cells 1..60 (index 0 unused).
extern std::array<dbState, maxDbStates + 1> dbStates;

// The cell number 1..60; 0 (and a beep) when every cell is taken.
std::int16_t db4StateSave(dbHndl h);
// The cell number when restored; 0 when the number or the cell is not valid.
std::int16_t db4StateLoad(std::int16_t cell);
// Saves the state of a borrowed table and puts it back when the scope ends (nothing for
// handle 0).
class db4KeepState {
public:
    explicit db4KeepState(dbHndl h) : cell_(h ? db4StateSave(h) : std::int16_t(0)) { }
    ~db4KeepState()
    {
        if (cell_) db4StateLoad(cell_);
    }
    // False when every state cell was taken (nothing will be put back).
    bool saved() const { return cell_ != 0; }
    db4KeepState(const db4KeepState&) = delete;
    db4KeepState& operator=(const db4KeepState&) = delete;

private:
    std::int16_t cell_;
};
// Borrows an open table for a look at every record, whatever range, filter or key prefix
// its grid or its user set: the table's state is saved, its range, filter and prefix are
// cleared (the order and the hide-deleted switch stay, unless `showDeleted` shows the
// deleted records too), and everything is put back when the scope ends. Checks that a
// value is unique and next numbers look through it, so that a record the user's filter
// hides still counts (nothing for handle 0).
class db4SeeAll {
public:
    explicit db4SeeAll(dbHndl h, bool showDeleted = false);
    ~db4SeeAll();
    db4SeeAll(const db4SeeAll&) = delete;
    db4SeeAll& operator=(const db4SeeAll&) = delete;

private:
    dbHndl h_;
    std::int16_t cell_ = 0;
    dbRange saved_;
};
// Resets the order and selection state of h (0: every handle) and empties the filter
// parse cache.
void db4StateClear(dbHndl h);
// The first free cell, 0 when none.
std::int16_t db4stateFreeCell();
// Frees every cell (start of a test).
void db4stateResetAll();

// Digit characters: '0'..'9' are 0..9, 'A'..'G' 10..16.
std::int16_t db4digitValue(const QString& text);
QString db4digitChar(std::int16_t value);
std::int16_t db4fieldDigit(dbHndl h, int n, int position);
QString db4flagsDigit(bool a, bool b, bool c, bool d);
void db4digitFlags(const QString& ch, std::int16_t& a, std::int16_t& b, std::int16_t& c, std::int16_t& d);
