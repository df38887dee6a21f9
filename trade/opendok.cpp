#include "trade/opendok.h"

OpenDokRecord OpenDok;
DokSettings dokSettings;

void dok__resetForTests()
{
    OpenDok = OpenDokRecord{};
    dokSettings = DokSettings{};
}
