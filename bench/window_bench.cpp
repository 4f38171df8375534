// window_bench: start-up time and idle memory of the desktop launcher,
// against a bare WebKitGTK window showing the same page with the same
// settings, under each renderer setting. Needs an X display: run it through
// bench/window_bench.sh, which starts a private Xvfb.
//
//   window_bench [RUNS]            start-up only, with the launcher's own
//                                  renderer setting, the two programs taking
//                                  turns (default 7 runs each); prints the
//                                  launcher's excess over the bare window
//   window_bench --memory [RUNS]   start-up and idle memory under each
//                                  renderer setting (default 3 runs each)
//
// Start-up: from starting the program to the window showing the painted home
// page (the window's pixels hold many colours, not just the background).
// Memory: after 10 s idle on the home page, the proportional set size (PSS)
// and the resident size (RSS) summed over the program and every process below
// it (WebKit's web and network processes).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "programs/desktop/testing/x11_windows.h"
#include "platform/process.h"

// Last: Xlib defines macros (Status, Bool) that clash with the project's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using desktop::testing::X11Window;

namespace {

// Distinct colours on a 4-pixel grid of the window.
size_t colourCount(unsigned long id, int w, int h) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 0;
    std::set<unsigned long> colours;
    XImage* img = XGetImage(d, id, 0, 0, w, h, AllPlanes, ZPixmap);
    if (img) {
        for (int y = 0; y < h; y += 4)
            for (int x = 0; x < w; x += 4) colours.insert(XGetPixel(img, x, y));
        XDestroyImage(img);
    }
    XCloseDisplay(d);
    return colours.size();
}

// Parent of each process, from /proc/*/stat.
std::map<int, int> parents() {
    std::map<int, int> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename();
        if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        std::ifstream in(e.path() / "stat");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 2));
        std::string state;
        int ppid = 0;
        rest >> state >> ppid;
        out[std::stoi(name)] = ppid;
    }
    return out;
}

long kbField(const fs::path& file, const std::string& field) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
    return 0;
}

struct Memory {
    double pssMiB = 0, rssMiB = 0;
    int processes = 0;
};

Memory treeMemory(int root) {
    auto pp = parents();
    std::set<int> tree{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, ppid] : pp)
            if (tree.count(ppid) && tree.insert(pid).second) grew = true;
    }
    Memory m;
    for (int pid : tree) {
        const fs::path proc = fs::path("/proc") / std::to_string(pid);
        m.pssMiB += kbField(proc / "smaps_rollup", "Pss:") / 1024.0;
        m.rssMiB += kbField(proc / "status", "VmRSS:") / 1024.0;
        ++m.processes;
    }
    return m;
}

struct Sample {
    double startSeconds = -1;
    Memory memory;
};

// Starts `program`, waits for its painted window, idles and measures its
// memory when `memory` is set, closes it.
Sample measure(const fs::path& program, const std::vector<std::string>& args, const std::string& title,
               bool memory) {
    Sample s;
    core::CancelToken stop;
    const auto t0 = Clock::now();
    auto run = std::async(std::launch::async, [&] { return platform::runProcess(program, args, stop); });
    // Stops waiting as soon as the program has ended without a window.
    std::optional<X11Window> window;
    const auto giveUp = t0 + std::chrono::seconds(120);
    while (!window && Clock::now() < giveUp && run.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        window = desktop::testing::waitForWindow([&](const X11Window& w) { return w.title == title; },
                                                 std::chrono::milliseconds(250));
    if (!window) {
        stop.cancel();
        auto ended = run.get();
        std::fprintf(stderr, "no window titled %s: %s\n%s\n", title.c_str(),
                     ended.error ? ended.error->text().c_str() : "exit status 0", ended.output.c_str());
        return s;
    }
    const auto end = t0 + std::chrono::seconds(120);
    while (Clock::now() < end && colourCount(window->id, window->width, window->height) < 4)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    s.startSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    if (memory) {
        std::this_thread::sleep_for(std::chrono::seconds(10));
        s.memory = treeMemory(window->pid);
    }
    desktop::testing::requestClose(window->id);
    if (run.wait_for(std::chrono::seconds(30)) != std::future_status::ready) stop.cancel();
    run.wait();
    return s;
}

// Named explicitly either way: the launcher picks the light renderers itself
// when the environment names none.
void setRenderer(bool cairo, bool noDmabuf) {
    ::setenv("GSK_RENDERER", cairo ? "cairo" : "gl", 1);
    ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", noDmabuf ? "1" : "0", 1);
}

// The median of the runs that produced a figure (a failed run gives -1).
double median(std::vector<double> v) {
    std::erase_if(v, [](double x) { return x < 0; });
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0;
    in >> one >> five;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (1 min), %.2f (5 min)", one, five);
    return text;
}

std::string listMs(const std::vector<double>& seconds) {
    std::string out;
    for (double s : seconds) {
        if (!out.empty()) out += ' ';
        out += s < 0 ? std::string("-") : std::to_string(std::lround(s * 1000));
    }
    return out;
}

struct Programs {
    fs::path tavrin;
    std::string bareUrl;
    fs::path bareData;
};

Sample measureTavrin(const Programs& p, bool memory) { return measure(p.tavrin, {}, "Tavrin", memory); }

Sample measureBare(const Programs& p, bool memory) {
    return measure(BARE_WEBVIEW_EXE, {p.bareUrl, p.bareData.string()}, "bare webview", memory);
}

// Start-up with the renderers the launcher picks for itself, the programs
// taking turns so that both see the same machine.
int startRace(const Programs& p, int runs) {
    setRenderer(true, true);
    std::printf("start-up to the painted home page, cairo no-dmabuf, %d runs each, turns taken\n", runs);
    std::printf("load average before: %s\n", loadAverage().c_str());
    std::fflush(stdout);
    std::vector<double> tavrin, bare;
    int retries = 0;
    // A run whose program could not open the display (another X server
    // taking the display over for a moment on a shared machine) goes again.
    auto startOf = [&](Sample (*one)(const Programs&, bool)) {
        double seconds = one(p, false).startSeconds;
        for (int attempt = 1; seconds < 0 && attempt < 3; ++attempt, ++retries) seconds = one(p, false).startSeconds;
        return seconds;
    };
    for (int i = 0; i < runs; ++i) {
        // Alternate who goes first, so neither always follows the other.
        if (i % 2 == 0) {
            tavrin.push_back(startOf(measureTavrin));
            bare.push_back(startOf(measureBare));
        } else {
            bare.push_back(startOf(measureBare));
            tavrin.push_back(startOf(measureTavrin));
        }
    }
    if (retries) std::printf("runs repeated after a program showed no window: %d\n", retries);
    const double t = median(tavrin), b = median(bare);
    std::printf("load average after:  %s\n", loadAverage().c_str());
    std::printf("  bare    ms: %s\n  tavrin  ms: %s\n", listMs(bare).c_str(), listMs(tavrin).c_str());
    std::printf("  bare    median %6.0f ms\n  tavrin  median %6.0f ms\n", b * 1000, t * 1000);
    if (t < 0 || b < 0) {
        std::printf("  no figure: a program never showed its painted window\n");
        return 1;
    }
    std::printf("  tavrin - bare: %+.0f ms (target <= +100 ms), ratio %.2f\n", (t - b) * 1000, t / b);
    return 0;
}

// Start-up and idle memory under each renderer setting.
void memoryTable(const Programs& p, int runs) {
    std::printf("%-26s %-8s %10s %10s %10s %6s\n", "renderer", "program", "start s", "PSS MiB", "RSS MiB", "procs");
    for (int variant = 0; variant < 4; ++variant) {
        const bool cairo = variant & 1, noDmabuf = variant & 2;
        setRenderer(cairo, noDmabuf);
        const std::string name = std::string(cairo ? "cairo" : "gl") + (noDmabuf ? " no-dmabuf" : " dmabuf");
        for (int program = 0; program < 2; ++program) {
            std::vector<double> start, pss, rss;
            int procs = 0;
            for (int i = 0; i < runs; ++i) {
                Sample s = program == 0 ? measureTavrin(p, true) : measureBare(p, true);
                start.push_back(s.startSeconds);
                pss.push_back(s.memory.pssMiB);
                rss.push_back(s.memory.rssMiB);
                procs = s.memory.processes;
            }
            std::printf("%-26s %-8s %10.2f %10.1f %10.1f %6d\n", name.c_str(), program == 0 ? "tavrin" : "bare",
                        median(start), median(pss), median(rss), procs);
            std::fflush(stdout);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool memory = argc > 1 && std::string(argv[1]) == "--memory";
    const int runsArg = memory ? 2 : 1;
    const int runs = argc > runsArg ? std::max(1, std::atoi(argv[runsArg])) : (memory ? 3 : 7);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "window_bench needs an X display (run bench/window_bench.sh)\n");
        return 2;
    }
    const fs::path work = fs::temp_directory_path() / "tavrin-window-bench";
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work / "app");
    // The launcher in a folder of its own, as installed. WINDOW_BENCH_TAVRIN
    // names another build of it, to compare two builds against the same
    // bare window.
    const char* other = std::getenv("WINDOW_BENCH_TAVRIN");
    fs::copy_file(other && *other ? fs::path(other) : fs::path(TAVRIN_EXE), work / "app" / "tavrin");

    // The same pages for the bare window, from tavrin-serve on a fixed port.
    core::CancelToken serveStop;
    const std::string secret = "window-bench-secret";
    auto serve = std::async(std::launch::async, [&] {
        return platform::runProcess(TAVRIN_SERVE_EXE, {"--port", "17398", "--secret", secret}, serveStop);
    });
    const std::string url = "http://127.0.0.1:17398/__shell/auth?secret=" + secret;
    std::this_thread::sleep_for(std::chrono::seconds(1));

    const Programs programs{work / "app" / "tavrin", url, work / "bare-data"};
    int status = 0;
    if (memory)
        memoryTable(programs, runs);
    else
        status = startRace(programs, runs);
    serveStop.cancel();
    serve.wait();
    fs::remove_all(work, ec);
    return status;
}
