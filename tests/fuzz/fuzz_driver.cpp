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
// of any failure in a file it names: a leak too, which it checks for after
// each input that left memory allocated (-detect_leaks=0 turns that off), as
// libFuzzer does. The seed is -seed=N, else HZ_FUZZ_SEED
// from the environment, else a fresh one; the seed used is printed, so a
// failure can be replayed and CI's runs do not all start alike.

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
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

void OnSanitizerReport() { KeepFailingInput("a sanitizer reported a fault"); }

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

// An input that left more allocated than it freed is checked for leaks at
// once, while its bytes are still here to keep: found only at exit, a leak
// could be blamed on no input. (Memory a target keeps on purpose is still
// reachable and reported by nobody.)
void CheckForLeaks() {
  if (!g_detectLeaks || !__lsan_do_recoverable_leak_check) return;
  if (g_mallocs.load() <= g_frees.load()) return;
  if (__lsan_do_recoverable_leak_check() == 0) return;
  KeepFailingInput("the leak checker found memory the input lost");
  _exit(1);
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
  g_counting = true;
  LLVMFuzzerTestOneInput(g_input, g_inputSize);
  g_counting = false;
  alarm(0);
  limit.it_value.tv_sec = 0;
  setitimer(ITIMER_PROF, &limit, nullptr);
  CheckForLeaks();
  g_input = nullptr;
  g_inputSize = 0;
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
  std::vector<Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("-max_total_time=", 0) == 0) maxSeconds = std::atof(a.c_str() + 16);
    else if (a.rfind("-runs=", 0) == 0) maxRuns = std::atol(a.c_str() + 6);
    else if (a.rfind("-seed=", 0) == 0) seedArg = argv[i] + 6;
    else if (a.rfind("-detect_leaks=", 0) == 0) g_detectLeaks = std::atoi(a.c_str() + 14) != 0;
    else if (a.rfind("-timeout=", 0) == 0) timeoutSeconds = static_cast<unsigned>(std::max(1, std::atoi(a.c_str() + 9)));
    else if (a[0] == '-') continue;
    else if (std::filesystem::is_directory(a)) {
      for (auto& e : std::filesystem::recursive_directory_iterator(a))
        if (e.is_regular_file()) AddCorpusFile(e.path(), corpus);
    } else if (std::filesystem::exists(a)) {
      AddCorpusFile(a, corpus);
    }
  }
  if (corpus.empty()) corpus.push_back({});
  const unsigned seed = ChooseSeed(seedArg);
  const std::string target = std::filesystem::path(argv[0]).filename().string();
  std::snprintf(g_failurePath, sizeof g_failurePath, "%s-failure-seed%u", target.c_str(), seed);
  std::printf("fuzz: seed %u (replay with -seed=%u or HZ_FUZZ_SEED=%u)\n", seed, seed, seed);
  std::fflush(stdout);
  InstallFailureHandlers();
  for (const Bytes& c : corpus) RunOne(c, timeoutSeconds);

  std::mt19937 rng(seed);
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
  std::printf("fuzz: %ld runs, corpus %zu, no crash\n", runs, corpus.size());
  return 0;
}
