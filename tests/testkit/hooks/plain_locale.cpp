// Every test program and what it runs start in the plain locale, whatever the developer's
// desktop names: the program's own words are then English, as the tests that read them expect.
// A test of another language names its locale itself (testkit::localeWords).
#include <cstdlib>

namespace {

[[maybe_unused]] const bool kPlainLocale = [] {
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
    return true;
}();

}  // namespace
