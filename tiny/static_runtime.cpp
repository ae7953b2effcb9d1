// korvex-tiny's share of a static C++ run-time (Windows). The default terminate handler names
// the exception it reports, and so brings the whole demangler (some 45 KB) into a static link;
// korvex-tiny never ends by an uncaught exception on purpose, and when it does it simply aborts.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
} // namespace __gnu_cxx
