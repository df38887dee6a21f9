#include "ui/NO_FLH.h"

// Named as the client itself: a later set that names the client does not install it.
const Fw7Module fw7NoBalloons{"MV_FLH1", nullptr};
