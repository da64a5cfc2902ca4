// What the idle main window costs: the program opens the demo project, stays
// stopped, and after it settled its CPU time (utime + stime of all threads)
// and its wake-ups (context switches of all threads, and of the framework's
// timer thread alone) are read over a minute, with the CPU time and wake-ups
// split into the message thread, the framework's timer thread and all other
// threads (the audio device's among them). Three configurations: no audio
// device, test mode, the test audio device. Linux only; run under xvfb-run.
// VIRODAD_IDLE_SECONDS and VIRODAD_IDLE_SETTLE shorten the run for a quick look;
// VIRODAD_IDLE_PROGRAM names another build of the program to compare with;
// VIRODAD_IDLE_CPUS ("12-14", "3,5") pins the program to those CPUs, away from builds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
int secondsFromEnvironment (const char* name, int fallback)
{
    const char* text = std::getenv (name);
    return text != nullptr && std::atoi (text) > 0 ? std::atoi (text) : fallback;
}

struct Readings
{
    double cpuSeconds = 0.0;
    long long switches = 0, timerThreadSwitches = 0, messageThreadSwitches = 0;
    double timerThreadCpuSeconds = 0.0, messageThreadCpuSeconds = 0.0;
};

// utime + stime of a process or one of its threads, in seconds.
double cpuSecondsOf (const std::filesystem::path& stat)
{
    std::ifstream in (stat);
    std::string text ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind (')');
    if (close == std::string::npos || close + 2 > text.size())
        return 0.0;
    // The fields after the command name's closing parenthesis; utime and stime are the 12th and 13th of them.
    std::istringstream fields (text.substr (close + 2));
    std::vector<std::string> f;
    for (std::string s; fields >> s;)
        f.push_back (s);
    return f.size() > 12 ? (std::atof (f[11].c_str()) + std::atof (f[12].c_str())) / (double) sysconf (_SC_CLK_TCK) : 0.0;
}

long long switchesOf (const std::filesystem::path& status)
{
    std::ifstream in (status);
    long long total = 0;
    for (std::string line; std::getline (in, line);)
        if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
            total += std::atoll (line.substr (line.find (':') + 1).c_str());
    return total;
}

Readings read (pid_t pid)
{
    Readings r;
    const std::filesystem::path proc = "/proc/" + std::to_string (pid);
    r.cpuSeconds = cpuSecondsOf (proc / "stat");
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator (proc / "task", error))
    {
        const auto n = switchesOf (task.path() / "status");
        r.switches += n;
        std::ifstream comm (task.path() / "comm");
        std::string name;
        std::getline (comm, name);
        if (task.path().filename() == std::to_string (pid))
        {
            r.messageThreadSwitches += n;
            r.messageThreadCpuSeconds += cpuSecondsOf (task.path() / "stat");
        }
        else if (name == "JUCE Timer")
        {
            r.timerThreadSwitches += n;
            r.timerThreadCpuSeconds += cpuSecondsOf (task.path() / "stat");
        }
    }
    return r;
}

// "12-14,16" as a CPU set; an empty or unreadable text leaves the set empty.
cpu_set_t cpusFromText (const char* text)
{
    cpu_set_t set;
    CPU_ZERO (&set);
    std::istringstream in (text != nullptr ? text : "");
    for (std::string part; std::getline (in, part, ',');)
    {
        const auto dash = part.find ('-');
        const int first = std::atoi (part.substr (0, dash).c_str());
        const int last = dash == std::string::npos ? first : std::atoi (part.substr (dash + 1).c_str());
        for (int c = std::max (first, 0); c <= last && c < CPU_SETSIZE; ++c)
            CPU_SET (c, &set);
    }
    return set;
}

pid_t startProgram (const std::vector<std::string>& options, const std::string& home)
{
    const cpu_set_t cpus = cpusFromText (std::getenv ("VIRODAD_IDLE_CPUS"));
    const char* other = std::getenv ("VIRODAD_IDLE_PROGRAM");
    std::vector<std::string> args{other != nullptr && *other != 0 ? other : VIRODAD_PROGRAM, VIRODAD_DEMO_KELV};
    args.insert (args.end(), options.begin(), options.end());
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    setenv ("HOME", home.c_str(), 1);
    if (CPU_COUNT (&cpus) > 0 && sched_setaffinity (0, sizeof cpus, &cpus) != 0)
        _exit (125);
    if (std::freopen ("/dev/null", "w", stdout) == nullptr || std::freopen ("/dev/null", "w", stderr) == nullptr)
        _exit (126);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    execv (argv[0], argv.data());
    _exit (127);
}

void idleWindow (benchmark::State& state, std::vector<std::string> options)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs a display (run under xvfb-run)");
        return;
    }
    const int settle = secondsFromEnvironment ("VIRODAD_IDLE_SETTLE", 20);
    const int seconds = secondsFromEnvironment ("VIRODAD_IDLE_SECONDS", 60);
    for (auto _ : state)
    {
        // A fresh home each time: no saved window, device or lesson state.
        const auto home = std::filesystem::temp_directory_path() / ("virodad-idle-" + std::to_string (getpid()));
        std::filesystem::remove_all (home);
        std::filesystem::create_directories (home);
        const pid_t pid = startProgram (options, home.string());
        std::this_thread::sleep_for (std::chrono::seconds (settle));
        const auto start = read (pid);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for (std::chrono::seconds (seconds));
        const auto end = read (pid);
        const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        kill (pid, SIGTERM);
        for (int i = 0; i < 50 && waitpid (pid, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        if (waitpid (pid, nullptr, WNOHANG) == 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
        std::filesystem::remove_all (home);
        state.SetIterationTime (wall);
        state.counters["cpu_percent"] = 100.0 * (end.cpuSeconds - start.cpuSeconds) / wall;
        state.counters["wakeups_per_s"] = (double) (end.switches - start.switches) / wall;
        state.counters["timer_thread_wakeups_per_s"] = (double) (end.timerThreadSwitches - start.timerThreadSwitches) / wall;
        state.counters["message_thread_wakeups_per_s"] =
            (double) (end.messageThreadSwitches - start.messageThreadSwitches) / wall;
        // Threads that ended during the run take their time with them: "other" is what is left.
        const double cpu = end.cpuSeconds - start.cpuSeconds;
        const double timer = end.timerThreadCpuSeconds - start.timerThreadCpuSeconds;
        const double message = end.messageThreadCpuSeconds - start.messageThreadCpuSeconds;
        state.counters["timer_thread_cpu_percent"] = 100.0 * timer / wall;
        state.counters["message_thread_cpu_percent"] = 100.0 * message / wall;
        state.counters["other_threads_cpu_percent"] = 100.0 * std::max (0.0, cpu - timer - message) / wall;
    }
}
} // namespace

BENCHMARK_CAPTURE (idleWindow, noDevice, std::vector<std::string>{})->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (idleWindow, testMode, std::vector<std::string>{"--test"})
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (idleWindow, testAudioDevice, std::vector<std::string>{"--test-audio-device"})
    ->Iterations (1)
    ->UseManualTime()
    ->Unit (benchmark::kSecond);

BENCHMARK_MAIN();
