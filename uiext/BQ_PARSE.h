#pragma once
// The expansion of filter macros: the real module behind the data layer's expansion
// hook (prs4expandText, data/CB_HOOKS.h), linked in place of its empty twin NO_PARSE
// (target BQ_PARSE). The filter builder marks every macro of a filter with guillemets,
// "«!VAT(22)» .OR. «#PRODSEL» = 'X'"; the data layer hands the text over here when a
// filter is set on a table (mode 1: "!" macros are answered once, "#" macros stay
// marked) and each time it tests a record (any other mode: "#" macros are answered for
// the current record). The program answers a macro through its event hook, event 104
// (EVNT_FILTER_TEXT): evntS(0) the macro with its arguments, evntS(1) the answer.

#include "data/CB_HOOKS.h"

#include <QString>
#include <cstdint>

// The n-th argument (from 1) of a macro call "NAME(a,b,...)": commas inside the parts
// marked with « and » do not separate; "" when the text has no "(" or the argument has
// no closing delimiter.
QString prs4Arg(const QString& call, std::int16_t n);
