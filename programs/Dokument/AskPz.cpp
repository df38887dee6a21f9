// The receipt-parameters window AskPz and the stocktaking window, in their smallest form.
#include "programs/Dokument/services6.h"

bool AskPz_Show(int) { return false; }
std::int16_t inw__AskParams() { return 0; }
