// thread_label_guard.cpp - linked into every test executable on the kit
// (cmake/helpers.cmake). ctest gives each case that is not labelled
// "threads" HZ_THREADS_FORBIDDEN; before any case runs, the kit is told to
// end such a run at its first thread of a kind the label is there for. The
// variable is read here and nowhere in the game: a player's environment
// holds no switch of ours.
#include <cstdlib>

#include "platform/kit_thread.h"

namespace {

const bool g_guarded = [] {
  if (std::getenv("HZ_THREADS_FORBIDDEN") == nullptr) return false;
  KitForbidUnlabelledThreadsForTest();
  return true;
}();

}  // namespace
