// A small mutation driver for libFuzzer-style targets.
//
// The game's text is compiled with a Shift-JIS execution character set, which
// only GCC supports, so the targets cannot be linked against clang's libFuzzer.
// This driver keeps the same entry point and command line shape
// (-max_total_time=N, -runs=N, corpus files or folders) and feeds the target
// seeded random mutations of its corpus, under whatever sanitizers the build
// has. A crash or sanitizer report ends the process, which fails the test.
//
// Like libFuzzer it passes a valid pointer for an empty input, fails an input
// that runs longer than -timeout=N seconds (default 10) of processor time
// (so a busy machine that leaves it waiting does not fail it; an input that
// blocks instead is failed after 30 times that in real time), and keeps the input
// of any failure in a file it names: a leak too (-detect_leaks=0 turns the
// leak checks off). The seed is -seed=N, else HZ_FUZZ_SEED
// from the environment, else a fresh one; the seed used is printed, so a
// failure can be replayed and CI's runs do not all start alike.
//
// A leak check scans the whole heap and costs as much as hundreds of inputs,
// so it is not made after every input. The inputs that left more allocated
// than they freed are kept since the last check, and the check is made once
// the inputs have run three times as long as the last check took (at least
// three quarters of the rate without checks), when the kept inputs grow
// large, and at the end. A check that finds a leak cannot say whose it is
// (the leak stays and is reported again by every later check), so the kept
// inputs are written to a folder and run again, in order, by a fresh copy of
// the driver that checks after each one; it keeps the leaking one, byte for
// byte, as any failing input is kept. -leak_check_every_input does that
// from the start. Under a tracer (strace, gdb) the leak checker cannot run:
// that is said, and leaks are not checked.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);
// Present in sanitizer builds: called before a sanitizer report ends the process.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)(void));
// Present with the leak checker: counts of what each input allocates and
// frees, and a leak check that reports and returns rather than ending.
extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));
extern "C" __attribute__((weak)) int __lsan_do_recoverable_leak_check();

// The kit's count of thread starts, where the target links the kit.
__attribute__((weak)) long KitThreadStartsForTest();

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

void AddCorpusFile(const std::filesystem::path& p, std::vector<Bytes>& corpus) {
  std::ifstream in(p, std::ios::binary);
  corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes that matter to the game's parsers: separators, line ends, digits,
// Shift-JIS lead bytes and the archive's escape-like values.
constexpr uint8_t kInteresting[] = {0, 1, ',', '\r', '\n', '-', '0', '9', ' ', 0x5C,
                                    0x81, 0x82, 0x9F, 0xE0, 0xFC, 0x7F, 0x80, 0xFF};

void Mutate(Bytes& b, std::mt19937& rng, const std::vector<Bytes>& corpus) {
  int steps = 1 + static_cast<int>(rng() % 4);
  for (int s = 0; s < steps; ++s) {
    switch (rng() % 7) {
      case 0:  // flip a bit
        if (!b.empty()) b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
        break;
      case 1:  // set an interesting byte
        if (!b.empty()) b[rng() % b.size()] = kInteresting[rng() % sizeof kInteresting];
        break;
      case 2:  // insert bytes
        {
          size_t at = b.empty() ? 0 : rng() % (b.size() + 1);
          size_t n = 1 + rng() % 8;
          for (size_t i = 0; i < n; ++i)
            b.insert(b.begin() + static_cast<long>(at), kInteresting[rng() % sizeof kInteresting]);
        }
        break;
      case 3:  // erase a range
        if (!b.empty()) {
          size_t at = rng() % b.size();
          size_t n = std::min<size_t>(b.size() - at, 1 + rng() % 16);
          b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
        }
        break;
      case 4:  // random byte
        if (!b.empty()) b[rng() % b.size()] = static_cast<uint8_t>(rng());
        break;
      case 5:  // splice with another corpus entry
        if (!corpus.empty()) {
          const Bytes& o = corpus[rng() % corpus.size()];
          if (!o.empty()) {
            size_t from = rng() % o.size();
            size_t n = std::min<size_t>(o.size() - from, 1 + rng() % 64);
            size_t at = b.empty() ? 0 : rng() % (b.size() + 1);
            b.insert(b.begin() + static_cast<long>(at), o.begin() + static_cast<long>(from),
                     o.begin() + static_cast<long>(from + n));
          }
        }
        break;
      case 6:  // duplicate a chunk (repetition finds length and loop faults)
        if (!b.empty() && b.size() < 1 << 20) {
          size_t at = rng() % b.size();
          size_t n = std::min<size_t>(b.size() - at, 1 + rng() % 32);
          Bytes chunk(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
          b.insert(b.begin() + static_cast<long>(at), chunk.begin(), chunk.end());
        }
        break;
    }
  }
  if (b.size() > (1u << 20)) b.resize(1u << 20);
}

// The input being run, for the handlers that keep it when it fails; null
// between inputs, when the bytes it named may be freed already. The file
// name is made before the run, so the handlers only write.
const uint8_t* g_input = nullptr;
size_t g_inputSize = 0;
char g_failurePath[256] = "fuzz-failure";

// What the running input allocated and freed, while it runs.
std::atomic<bool> g_counting{false};
std::atomic<long> g_mallocs{0}, g_frees{0};
void OnMalloc(const volatile void*, size_t) {
  if (g_counting.load(std::memory_order_relaxed)) g_mallocs.fetch_add(1, std::memory_order_relaxed);
}
void OnFree(const volatile void*) {
  if (g_counting.load(std::memory_order_relaxed)) g_frees.fetch_add(1, std::memory_order_relaxed);
}
bool g_detectLeaks = true;
bool g_checkEveryInput = false;
size_t g_checkAfterSuspects = 0;   // -leak_check_after=N: after N suspects, whatever the time (the driver's test)
// Set while a leak check runs: a sanitizer that dies then is the leak
// checker failing to run, not a fault of any input.
volatile sig_atomic_t g_inLeakCheck = 0;

void WriteText(const char* text) {
  ssize_t ignored = write(2, text, std::strlen(text));
  (void)ignored;
}

// Async-signal-safe: open, write, close. A report with no input running
// (the leak checker's at exit) keeps nothing: whatever the last input's
// bytes were, they are freed by then, and the leak is not known to be its.
void KeepFailingInput(const char* why) {
  if (g_input == nullptr) {
    WriteText("fuzz: ");
    WriteText(why);
    WriteText(" while no input ran; no input is kept\n");
    return;
  }
  const int fd = open(g_failurePath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    size_t done = 0;
    while (done < g_inputSize) {
      const ssize_t n = write(fd, g_input + done, g_inputSize - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fd);
  }
  WriteText("fuzz: ");
  WriteText(why);
  WriteText("; the input is kept in ");
  WriteText(g_failurePath);
  WriteText("\n");
}

void OnTimeout(int) {
  KeepFailingInput("an input ran past the time limit");
  _exit(1);
}

// The handlers that were there before ours (a sanitizer's) still report.
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_earlier[32];

void OnCrash(int signal) {
  KeepFailingInput("the target crashed");
  sigaction(signal, &g_earlier[signal], nullptr);
  raise(signal);
}

void OnSanitizerReport() {
  if (g_inLeakCheck) {
    WriteText("fuzz: the leak checker could not run (it cannot under a tracer); no input is kept\n");
    return;
  }
  KeepFailingInput("a sanitizer reported a fault");
}

void InstallFailureHandlers() {
  ::signal(SIGPROF, OnTimeout);
  ::signal(SIGALRM, OnTimeout);
  struct sigaction ours {};
  ours.sa_handler = OnCrash;
  sigemptyset(&ours.sa_mask);
  for (int s : kCrashSignals) sigaction(s, &ours, &g_earlier[s]);
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(OnSanitizerReport);
  if (__sanitizer_install_malloc_and_free_hooks && __lsan_do_recoverable_leak_check)
    __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}

// The inputs that left more allocated than they freed since the last leak
// check, in order. (Memory a target keeps on purpose is still reachable and
// reported by nobody.)
std::vector<Bytes> g_suspects;
size_t g_suspectBytes = 0;
constexpr size_t kMostSuspects = 8192;
constexpr size_t kMostSuspectBytes = size_t{64} << 20;
// Real time in inputs since the last check, and what the last check took.
double g_inputSeconds = 0, g_lastCheckSeconds = 0;
constexpr double kInputsPerCheckTime = 3;
std::string g_self;   // this program, for the replay
unsigned g_seed = 0;
long g_checks = 0;
double g_checkSeconds = 0;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Traced() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("TracerPid:", 0) == 0) return std::atol(line.c_str() + 10) != 0;
  return false;
}

// The suspects run again, one at a time and checked after each, by a fresh
// copy of the driver (this process's heap holds the leak already); it keeps
// the one that leaks in the usual file. Ends the process.
[[noreturn]] void ReplaySuspects() {
  if (g_suspects.size() == 1) {
    g_input = g_suspects[0].empty() ? reinterpret_cast<const uint8_t*>("") : g_suspects[0].data();
    g_inputSize = g_suspects[0].size();
    KeepFailingInput("the leak checker found memory the input lost");
    _exit(1);
  }
  namespace fs = std::filesystem;
  const std::string folder = std::string(g_failurePath) + "-leak-candidates";
  std::error_code ec;
  fs::remove_all(folder, ec);
  fs::create_directories(folder, ec);
  for (size_t i = 0; i < g_suspects.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/%06zu", i);
    std::ofstream(folder + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(g_suspects[i].data()), static_cast<std::streamsize>(g_suspects[i].size()));
  }
  std::fprintf(stderr, "fuzz: a leak among the last %zu inputs that kept memory: each is run again alone\n",
               g_suspects.size());
  fs::remove(g_failurePath, ec);
  std::string seed = "-seed=" + std::to_string(g_seed), path = std::string("-failure_path=") + g_failurePath;
  std::string every = "-leak_check_every_input", runs = "-runs=0", dir = folder;
  char* argv[] = {g_self.data(), seed.data(), path.data(), every.data(), runs.data(), dir.data(), nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawn(&pid, g_self.c_str(), nullptr, nullptr, argv, environ) == 0) waitpid(pid, &status, 0);
  if (fs::exists(g_failurePath)) {
    fs::remove_all(folder, ec);
  } else {
    std::fprintf(stderr, "fuzz: no one of them leaks alone; all are kept in %s\n", folder.c_str());
  }
  _exit(1);
}

void CheckForLeaksNow() {
  const double start = Now();
  g_inLeakCheck = 1;
  const int leaked = __lsan_do_recoverable_leak_check();
  g_inLeakCheck = 0;
  g_lastCheckSeconds = Now() - start;
  g_checkSeconds += g_lastCheckSeconds;
  ++g_checks;
  g_inputSeconds = 0;
  if (leaked != 0) ReplaySuspects();
  g_suspects.clear();
  g_suspectBytes = 0;
}

// After an input: kept when it left memory allocated, and a check made when
// one is due.
void AfterInput(const Bytes& b, double seconds) {
  if (!g_detectLeaks || !__lsan_do_recoverable_leak_check) return;
  g_inputSeconds += seconds;
  if (g_mallocs.load() > g_frees.load()) {
    g_suspects.push_back(b);
    g_suspectBytes += b.size();
  }
  if (g_suspects.empty()) return;
  const bool due = g_checkAfterSuspects > 0 ? g_suspects.size() >= g_checkAfterSuspects
                                            : g_inputSeconds >= kInputsPerCheckTime * g_lastCheckSeconds;
  if (g_checkEveryInput || due || g_suspects.size() >= kMostSuspects || g_suspectBytes >= kMostSuspectBytes)
    CheckForLeaksNow();
}

// One run of the target under the time limit; an empty input still gets a
// valid pointer, as libFuzzer gives it.
void RunOne(const Bytes& b, unsigned timeoutSeconds) {
  static const uint8_t kNothing = 0;
  g_input = b.empty() ? &kNothing : b.data();
  g_inputSize = b.size();
  itimerval limit{};
  limit.it_value.tv_sec = timeoutSeconds;
  setitimer(ITIMER_PROF, &limit, nullptr);
  alarm(timeoutSeconds * 30);
  g_mallocs = 0;
  g_frees = 0;
  const double start = Now();
  g_counting = true;
  LLVMFuzzerTestOneInput(g_input, g_inputSize);
  g_counting = false;
  const double seconds = Now() - start;
  alarm(0);
  limit.it_value.tv_sec = 0;
  setitimer(ITIMER_PROF, &limit, nullptr);
  g_input = nullptr;
  g_inputSize = 0;
  AfterInput(b, seconds);
}

unsigned ChooseSeed(const char* fromArgs) {
  if (fromArgs != nullptr) return static_cast<unsigned>(std::strtoul(fromArgs, nullptr, 10));
  if (const char* env = std::getenv("HZ_FUZZ_SEED"); env != nullptr && *env != 0)
    return static_cast<unsigned>(std::strtoul(env, nullptr, 10));
  return std::random_device{}();
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  double maxSeconds = 10;
  long maxRuns = -1;
  unsigned timeoutSeconds = 10;
  const char* seedArg = nullptr;
  const char* failurePath = nullptr;
  std::vector<Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("-max_total_time=", 0) == 0) maxSeconds = std::atof(a.c_str() + 16);
    else if (a.rfind("-runs=", 0) == 0) maxRuns = std::atol(a.c_str() + 6);
    else if (a.rfind("-seed=", 0) == 0) seedArg = argv[i] + 6;
    else if (a.rfind("-detect_leaks=", 0) == 0) g_detectLeaks = std::atoi(a.c_str() + 14) != 0;
    else if (a == "-leak_check_every_input") g_checkEveryInput = true;
    else if (a.rfind("-leak_check_after=", 0) == 0) g_checkAfterSuspects = std::strtoul(a.c_str() + 18, nullptr, 10);
    else if (a.rfind("-failure_path=", 0) == 0) failurePath = argv[i] + 14;
    else if (a.rfind("-timeout=", 0) == 0) timeoutSeconds = static_cast<unsigned>(std::max(1, std::atoi(a.c_str() + 9)));
    else if (a[0] == '-') continue;
    else if (std::filesystem::is_directory(a)) {
      // In name order: a seed gives the same run on every machine.
      std::vector<std::filesystem::path> files;
      for (auto& e : std::filesystem::recursive_directory_iterator(a))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) AddCorpusFile(f, corpus);
    } else if (std::filesystem::exists(a)) {
      AddCorpusFile(a, corpus);
    }
  }
  if (corpus.empty()) corpus.push_back({});
  const unsigned seed = ChooseSeed(seedArg);
  const std::string target = std::filesystem::path(argv[0]).filename().string();
  if (failurePath)
    std::snprintf(g_failurePath, sizeof g_failurePath, "%s", failurePath);
  else
    std::snprintf(g_failurePath, sizeof g_failurePath, "%s-failure-seed%u", target.c_str(), seed);
  g_seed = seed;
  g_self = std::filesystem::canonical("/proc/self/exe").string();
  std::printf("fuzz: seed %u (replay with -seed=%u or HZ_FUZZ_SEED=%u)\n", seed, seed, seed);
  const bool traced = __lsan_do_recoverable_leak_check && Traced();
  if (traced && g_detectLeaks) {
    std::printf("fuzz: under a tracer the leak checker cannot run: leaks are not checked\n");
    g_detectLeaks = false;
  }
  std::fflush(stdout);
  InstallFailureHandlers();
  for (const Bytes& c : corpus) RunOne(c, timeoutSeconds);

  std::mt19937 rng(seed);
  // Threads started by the mutated inputs alone, the corpus's and the
  // target's own start-up set aside: a target that starts one per input
  // spends its time on starts, not on what it was given.
  const long threadsBefore = KitThreadStartsForTest ? KitThreadStartsForTest() : 0;
  auto start = std::chrono::steady_clock::now();
  long runs = 0;
  for (;;) {
    if (maxRuns >= 0 && runs >= maxRuns) break;
    if ((runs & 63) == 0) {
      std::chrono::duration<double> el = std::chrono::steady_clock::now() - start;
      if (el.count() >= maxSeconds) break;
    }
    Bytes b = corpus[rng() % corpus.size()];
    Mutate(b, rng, corpus);
    RunOne(b, timeoutSeconds);
    // Keep a few grown inputs so later mutations reach deeper.
    if (corpus.size() < 256 && rng() % 97 == 0) corpus.push_back(b);
    ++runs;
  }
  if (g_detectLeaks && !g_suspects.empty()) CheckForLeaksNow();
  const long threadsStarted = KitThreadStartsForTest ? KitThreadStartsForTest() - threadsBefore : 0;
  std::printf("fuzz: %ld runs, corpus %zu, %ld threads started, no crash", runs, corpus.size(), threadsStarted);
  if (g_detectLeaks && __lsan_do_recoverable_leak_check)
    std::printf("; %ld leak checks, %.2f s of them", g_checks, g_checkSeconds);
  std::printf("\n");
  std::fflush(stdout);
  // The leak checker's own check at exit dies under a tracer.
  if (traced) _exit(0);
  return 0;
}
