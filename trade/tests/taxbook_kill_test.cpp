#include "trade/tests/taxbook_fixture.h"
