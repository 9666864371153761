// Built only by the tests in tests/cli/CMakeLists.txt, with the include folders a front end
// gets: an inner stage's header must not be found there.
#include LARCHWAY_PROBED_HEADER
