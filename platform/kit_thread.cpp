// kit_thread.cpp - naming the kit's threads, their log lines, and the test hooks.
#include "platform/kit_thread.h"

#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/kit.h"

namespace {
std::atomic<bool> g_forbidden{false};
std::atomic<bool> g_refusing{false};
std::atomic<long> g_startsAsked{0};
std::mutex g_refusedLock;
std::string g_refused;   // under the lock
std::set<std::string> g_refusalsLogged;   // under the lock
}  // namespace

void KitNoteThreadRefused(const char* name, const std::error_code& why) {
  {
    std::lock_guard<std::mutex> hold(g_refusedLock);
    if (!g_refusalsLogged.insert(name).second) return;
  }
  WriteLog("KitStartThread: the system refused thread %s (%s); its caller goes on without it", name,
           why.message().c_str());
}

void KitNoteThreadThrew(const char* name, const char* what) {
  WriteLog("KitStartThread: thread %s ended on an exception (%s)", name, what ? what : "");
}

bool KitThreadRefusedForTest(const char* name) {
  g_startsAsked.fetch_add(1, std::memory_order_relaxed);
  // Seven kinds are the exception, being every scene's: its pictures read
  // ahead, the last scene's let go, the default face looked up ahead, its
  // sounds decoded and its fonts opened ahead, a face name made ahead where
  // the title's extras button is lit, the story's movies. About 300 scene
  // tests start them, and all of those under ThreadSanitizer would be a
  // third of the suite at many times its cost (the story's whole road alone
  // would pass the test time-out); the kit's own tests of them, the movie
  // scene's, the extras page's, the title's and the whole runs carry the
  // label.
  static const char* const kEveryScenes[] = {"hz-prepare",      "hz-letgo",     "hz-face-ahead", "hz-sound-decode",
                                             "hz-font-open",    "hz-face-name", "hz-movie"};
  bool everyScenes = false;
  for (const char* kind : kEveryScenes) everyScenes = everyScenes || std::strcmp(name, kind) == 0;
  if (!everyScenes && g_forbidden.load(std::memory_order_acquire)) {
    std::fprintf(stderr, "thread %s started by a test that is not labelled \"threads\"\n", name);
    std::abort();
  }
  if (!g_refusing.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> hold(g_refusedLock);
  return std::strncmp(name, g_refused.c_str(), g_refused.size()) == 0;
}

void KitRefuseThreadsForTest(const char* namePrefix) {
  std::lock_guard<std::mutex> hold(g_refusedLock);
  g_refused = namePrefix ? namePrefix : "";
  g_refusing.store(namePrefix != nullptr, std::memory_order_release);
}

long KitThreadStartsForTest() { return g_startsAsked.load(std::memory_order_relaxed); }

void KitForbidUnlabelledThreadsForTest() { g_forbidden.store(true, std::memory_order_release); }

void KitForgetLoggedRefusalsForTest() {
  std::lock_guard<std::mutex> hold(g_refusedLock);
  g_refusalsLogged.clear();
}

void KitNameThread(std::thread& thread, const char* name) {
  char shortName[16];
  std::strncpy(shortName, name, sizeof shortName - 1);
  shortName[sizeof shortName - 1] = '\0';
  pthread_setname_np(thread.native_handle(), shortName);   // a name is a help, not a need
}
