#pragma once
// The filter builder: a program declares per table a builder definition (window title,
// size, columns) with its prepared conditions; the user picks a condition, fills its
// value and joins it into the expression with OR, AND, NOT and brackets, and gets back
// the expression in dBASE syntax with its macros marked for the expansion hook
// (uiext/BQ_PARSE.h).
//
//   q1Init(1);
//   const int16 d = q1AddDef(hTow, "Definiowanie filtrów do wyboru towarów", 7000, 3000, 2, 4);
//   q1AddCond(d, "Cena hurtowa netto", 5, "CENA ", " Cena netto jest ", "< 10", "");
//   const QString f = q1Build(d);            // "CANCEL" or the translated expression
//   if (f != "CANCEL") z4setFilterExpr(hTow, f);
//
// The builder is form 3; its image buttons reach the program's hook as command event
// 101, whose dispatcher hands every command of form 3 to q1Command with the button.
// A value box typed into raises event 11 from source 15 (EVSRC_FILTER): evntO(0) the box,
// evntI(1) the condition, evntS(0) the text; a result with bit 2 makes the builder put
// evntS(1) into the box instead (not reported again).

#include "data/BQ_DBLIST.h"
#include "ui/MV_EVENT.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace forms {
class Control;
}

constexpr int16 EVSRC_FILTER = 15;

struct q1DefRec {
    dbHndl table = 0;
    QString title;
    float width = 0; // twips of the condition area
    float height = 0;
    int16 columns = 1;
    int16 perColumn = 1;
};

struct q1CondRec {
    QString caption;
    std::int32_t kind = 1; // 1 no value, 2 quoted, 3 plain, 4 operator + quoted, 5 operator + plain
    QString field; // the dBASE text the condition contributes
    QString label; // kept with the condition, not shown
    QString defaultValue;
    QString macro; // "" or a macro name ("!VAT") that wraps the condition
};

// Definitions from 1 (entry 0 unused) and their conditions from 1.
extern std::vector<q1DefRec> q1Def;
extern std::vector<std::vector<q1CondRec>> q1Cond;
extern int16 q1DefCount;

void q1Init(int16 count);
int16 q1AddDef(dbHndl table, const QString& title, float width, float height, int16 columns, int16 perColumn);
int16 q1AddCond(int16 def, const QString& caption, std::int32_t kind, const QString& field, const QString& label,
                const QString& defaultValue, const QString& macro);
int16 q1CondCount(int16 def);

// Lays the conditions of definition d out, shows the builder modally and returns
// "CANCEL" or the translated expression (possibly empty).
QString q1Build(int16 def);
// Carries out a builder button (its Tag's C section is the command).
void q1Command(forms::Control& button);
// The expression in dBASE syntax with the macros marked with « and ».
QString q1Translate(const QString& expression);

// The text a condition contributes with the value typed for it (macro included).
QString q1CondText(const q1CondRec& cond, const QString& value);

// The expression split at the caret (counted from 0): the text before the part the
// caret stands in, that part (from its operator word on) and the rest.
struct q1Split {
    QString head;
    QString part;
    QString rest;
};
q1Split q1SplitAtCaret(const QString& text, int caret);

// The undo ring of the expression box: 51 texts for the whole run.
void q1UndoSave(const QString& text);
QString q1Undo();

// The pictures of the builder's operator buttons (strip 7) and its Add button (strip
// 9), read from the framework's picture folder: a program that links the builder calls
// it after the framework has read its pictures (fbm7load), in place of strips of those
// numbers.
void q1LoadPictures();

void q1ResetForTests();
