// Empty twin of the expression-expansion module: filter texts stay as written.

#include "data/CB_HOOKS.h"

void prs4expandText(dbHndl, QString&, std::int16_t) { }
std::int16_t prs4evalText(const QString&, const QString&) { return 0; }
