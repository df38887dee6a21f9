// The empty twin of the lookup lists: a program built without them links this module.
// Every procedure does nothing and answers 0 or an empty text; no hook is registered,
// so bound forms and cell editors never open a list.
#include "views/MV_LL7.h"

// Gives the lookup-list interface bodies that keep no state, so callers link and run without
// testing for lists. Handles come back as 0 and pointers as null, which callers must take as "no
// list". Arguments passed by reference are left as they were. The definition vector exists only
// because the interface declares it, and no procedure here adds to it.
std::vector<ll7DefRec> ll7Def;

void ll7init(std::int16_t) { }
std::int16_t ll7addDef(dbHndl, const QString&, std::int16_t, std::int16_t, std::int32_t) { return 0; }
// The 0 reaches xr7defField as "no list": it skips binding and columns, still sets the field's
// kind and returns 0 itself.
std::int16_t ll7addFieldDef(dbHndl, std::int16_t, dbHndl, const QString&, std::int16_t, std::int16_t, std::int32_t)
{
    return 0;
}
std::int16_t ll7bindField(dbHndl, std::int16_t, std::int16_t) { return 0; }
std::int16_t ll7fieldHndl(dbHndl, std::int16_t) { return 0; }
void ll7addCol(std::int16_t, std::int16_t, std::int16_t, std::int16_t, const QString&, const QString&) { }
void ll7addCols(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t) { }
void ll7setLook(std::int16_t, std::int16_t, std::int16_t, std::int16_t, std::int32_t, std::int32_t) { }
void ll7setPrefix(std::int16_t, const QString&) { }
void ll7setPanel(std::int16_t, std::int16_t) { }
void ll7setBackCtrl(std::int16_t, forms::Control*) { }
QString ll7setTag(std::int16_t, const QString&) { return QString(); }
QString ll7resetTag(std::int16_t) { return QString(); }
std::int32_t ll7getFlags(std::int16_t) { return 0; }
std::int32_t ll7setFlags(std::int16_t, std::int32_t) { return 0; }
void ll7setFlagsChecked(std::int16_t, std::int32_t) { }
void ll7setRelField(std::int16_t, dbHndl, std::int16_t) { }
void ll7setRowPic(std::int16_t, std::int16_t, std::int16_t, std::int16_t) { }

void ll7boxOpen(std::int16_t, forms::Control&, std::int16_t) { }
void ll7setEdit(std::int16_t, forms::Control&) { }
void ll7boxClose(std::int16_t, forms::Control&) { }
std::int16_t ll7tagHndl(const forms::Control&) { return 0; }
void ll7setEntryText(const QString&) { }
QString ll7entryText() { return QString(); }
void ll7stopAll() { }
std::int16_t ll7searchStateGet() { return 0; }
bool ll7isBusy() { return false; }
void ll7setFocusCtrl(forms::Control*) { }
forms::Control* ll7focusCtrl() { return nullptr; }
void ll7trimRows(std::int16_t, std::int16_t) { }

// Neither the control pointer nor the key code is changed, so the caller goes on with the same
// key.
void ll7boxKeyDown(std::int16_t, forms::Control*&, int&, int) { }
void ll7listKeyPress(std::int16_t, forms::Control&, int) { }
void ll7listMouseDown(forms::Grid&) { }
void ll7listMouseUp(forms::Grid&) { }
void ll7listClick(forms::Grid&) { }
void ll7chooseIfPlain(forms::Grid&) { }
void ll7moveRows(std::int16_t, int) { }
void ll7selectRow(std::int16_t, forms::Grid&, int) { }

// Null here means no panel was made, so the result must be tested before use.
forms::Grid* ll7addPanel(forms::Form&, int) { return nullptr; }

void ll7resetForTests() { ll7Def.clear(); }
