// The framework's start: the program's set of modules, each installed once.
#include "ui/fwstart.h"

#include "ui/MV_FLH1.h"
#include "ui/MV_FP.h"
#include "ui/MV_IBOX.h"

#include <cstring>
#include <vector>

namespace {

std::vector<const char*>& installed()
{
    static std::vector<const char*> names;
    return names;
}

} // namespace

const Fw7Module fw7MessageBox{"MV_IBOX", &ib7install};
const Fw7Module fw7Balloons{"MV_FLH1", &ft7init};
const Fw7Module fw7Pockets{"MV_FP", &fp7install};
const Fw7Module fw7NoPockets{"NO_FP", nullptr};

bool fw7installed(const char* name)
{
    for (const char* n : installed())
        if (std::strcmp(n, name) == 0) return true;
    return false;
}

void fw7install(std::initializer_list<Fw7Module> set)
{
    for (const Fw7Module& m : set) {
        if (fw7installed(m.name)) continue;
        // Marked first: a module whose install names its own set again is not installed twice.
        installed().push_back(m.name);
        if (m.install) m.install();
    }
}

void fw7resetForTests() { installed().clear(); }
