// Looks at a window's pixels on the X server, as a player's eye would.
//
// NAME is a window's title; ending in '*' it is the beginning of one.
//
//   screen_probe keys  NAME X Y W H PRESSES GAP_MS KEY [KEY...]
//     Presses the keys in turn (through XTest), each time measuring from the
//     press to the first changed pixel of the area (window coordinates), and
//     prints every latency, the median and the 95th percentile in ms.
//   screen_probe pace  NAME X Y W H PRESSES PACE_MS KEY [KEY...]
//     The same at a player's steady pace: a press every PACE_MS, give or take
//     a tenth (the same spread in every run), whatever each press took; also
//     how many presses took longer than 20 ms, and for each press the time to
//     the last change it made (the area then stays still for 150 ms, or the
//     next press comes): how long what the key started, a walk, took on the
//     screen.
//   screen_probe watch NAME X Y W H R G B MS [KEY]
//     Presses KEY (if given), then for MS milliseconds notes every stretch of
//     time during which the whole area shows the colour R,G,B, and prints the
//     longest one in ms.
//   screen_probe gap NAME KEY MS
//     Paints the desktop in a colour no window of the game has (a magenta),
//     presses KEY (such as Return or ctrl+e) in the window NAME, then for MS
//     milliseconds reads the pixel in the middle of the screen, where every
//     window of the game stands, and prints the longest stretch during which
//     the desktop showed there: the time between one window and the next.
//   screen_probe start NAME RUNS PROGRAM [ARG...]
//     Starts the program RUNS times, each time from the start to the moment
//     the server maps its window NAME (seen as it happens, not polled for),
//     then ends it; prints every time, the median and the 95th percentile in
//     ms.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A name ending in '*' matches every title that begins with the rest.
bool nameMatches(const std::string& title, const std::string& name) {
  if (!name.empty() && name.back() == '*') return title.compare(0, name.size() - 1, name, 0, name.size() - 1) == 0;
  return title == name;
}

Window findWindow(Display* d, Window w, const char* name) {
  char* title = nullptr;
  if (XFetchName(d, w, &title) && title) {
    const bool match = nameMatches(title, name);
    XFree(title);
    if (match) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
  }
  // Titles in UTF-8 are kept in _NET_WM_NAME.
  Atom netName = XInternAtom(d, "_NET_WM_NAME", True), utf8 = XInternAtom(d, "UTF8_STRING", True);
  if (netName != None) {
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success &&
        data) {
      const bool match = nameMatches(std::string(reinterpret_cast<char*>(data), n), name);
      XFree(data);
      XWindowAttributes a;
      if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) return w;
    }
  }
  Window root, parent, *kids = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = findWindow(d, kids[i], name);
  if (kids) XFree(kids);
  return found;
}

Window waitForWindow(Display* d, const char* name) {
  for (int i = 0; i < 400; ++i) {
    if (Window w = findWindow(d, DefaultRootWindow(d), name)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return 0;
}

struct Area {
  int x, y, w, h;
};

std::vector<unsigned long> grab(Display* d, Window w, const Area& a) {
  std::vector<unsigned long> px;
  XImage* img = XGetImage(d, w, a.x, a.y, a.w, a.h, AllPlanes, ZPixmap);
  if (!img) return px;
  px.reserve(static_cast<size_t>(a.w) * a.h);
  for (int y = 0; y < a.h; ++y)
    for (int x = 0; x < a.w; ++x) px.push_back(XGetPixel(img, x, y) & 0xFFFFFF);
  XDestroyImage(img);
  return px;
}

// A key, or a combination such as ctrl+shift+k: the modifiers are held while
// the last key is pressed.
void press(Display* d, const char* keyName) {
  std::vector<KeyCode> codes;
  std::string rest = keyName;
  for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
    std::string modifier = rest.substr(0, plus);
    rest = rest.substr(plus + 1);
    if (modifier == "ctrl") modifier = "Control_L";
    if (modifier == "shift") modifier = "Shift_L";
    if (modifier == "alt") modifier = "Alt_L";
    codes.push_back(XKeysymToKeycode(d, XStringToKeysym(modifier.c_str())));
  }
  codes.push_back(XKeysymToKeycode(d, XStringToKeysym(rest.c_str())));
  for (KeyCode c : codes) XTestFakeKeyEvent(d, c, True, CurrentTime);
  for (auto c = codes.rbegin(); c != codes.rend(); ++c) XTestFakeKeyEvent(d, *c, False, CurrentTime);
  XFlush(d);
}

void focus(Display* d, Window w) {
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

void printTimes(const char* what, const std::vector<double>& times) {
  std::printf("%s ms:", what);
  for (double t : times) std::printf(" %.1f", t);
  std::printf("\nmedian %.2f p95 %.2f n %zu\n", percentile(times, 0.5), percentile(times, 0.95), times.size());
}

int start(Display* d, const char* name, int runs, char** command) {
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    XEvent e;
    while (XPending(d)) XNextEvent(d, &e);
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      execvp(command[0], command);
      _exit(127);
    }
    if (pid < 0) return 1;
    double took = -1;
    while (took < 0 && msSince(t0) < 10000) {
      if (!XPending(d)) {
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 50);
        continue;
      }
      XNextEvent(d, &e);
      const double at = msSince(t0);
      if (e.type == MapNotify && findWindow(d, e.xmap.window, name)) took = at;
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (took < 0) {
      std::fprintf(stderr, "start %d: no window named %s within 10 s\n", i + 1, name);
      return 1;
    }
    times.push_back(took);
  }
  printTimes("start-ups", times);
  return 0;
}

// gapMs is the rest after each change seen, or with `paced` the time from
// one press to the next, spread by up to a tenth either way so that the
// presses fall anywhere in what the program does between them.
int keys(Display* d, Window w, const Area& a, int presses, int gapMs, const std::vector<const char*>& names,
         bool paced = false) {
  std::vector<double> latencies, whole;
  auto next = Clock::now();
  for (int i = 0; i < presses; ++i) {
    if (paced) {
      std::this_thread::sleep_until(next);
      const int spread = (i * 7919 % 21 - 10) * gapMs / 100;
      next += std::chrono::milliseconds(gapMs + spread);
    }
    focus(d, w);
    const auto before = grab(d, w, a);
    const auto t0 = Clock::now();
    press(d, names[i % names.size()]);
    double took = -1;
    std::vector<unsigned long> seen;
    while (msSince(t0) < 2000) {
      seen = grab(d, w, a);
      if (seen != before) {
        took = msSince(t0);
        break;
      }
    }
    if (took < 0) {
      std::fprintf(stderr, "press %d: nothing changed within 2 s\n", i + 1);
      return 1;
    }
    latencies.push_back(took);
    if (paced) {
      double last = took;
      while (msSince(t0) - last < 150 && Clock::now() < next) {
        auto now = grab(d, w, a);
        if (now != seen) last = msSince(t0), seen = std::move(now);
      }
      whole.push_back(last);
    }
    if (!paced) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
  }
  printTimes("latencies", latencies);
  if (paced) {
    std::printf("over 20 ms: %ld\n", static_cast<long>(std::count_if(latencies.begin(), latencies.end(),
                                                                     [](double t) { return t > 20; })));
    printTimes("to the last change", whole);
  }
  return 0;
}

// For MS milliseconds after a key press, the longest stretch of time during
// which seen() held, and how many such stretches there were.
struct Stretches {
  double longest = 0;
  int count = 0;
};
template <class Seen>
Stretches watchFor(int ms, Seen seen) {
  Stretches out;
  const auto t0 = Clock::now();
  double since = -1;
  while (msSince(t0) < ms) {
    const bool now = seen();
    const double at = msSince(t0);
    if (now && since < 0) {
      since = at;
      ++out.count;
    } else if (!now && since >= 0) {
      out.longest = std::max(out.longest, at - since);
      since = -1;
    }
  }
  if (since >= 0) out.longest = std::max(out.longest, msSince(t0) - since);
  return out;
}

int watch(Display* d, Window w, const Area& a, unsigned long colour, int ms, const char* key) {
  if (key) {
    focus(d, w);
    press(d, key);
  }
  const Stretches bare = watchFor(ms, [&] {
    const auto px = grab(d, w, a);
    return !px.empty() && std::all_of(px.begin(), px.end(), [&](unsigned long p) { return p == colour; });
  });
  std::printf("longest bare stretch %.1f ms (%d stretches)\n", bare.longest, bare.count);
  return 0;
}

int gap(Display* d, Window w, const char* key, int ms) {
  constexpr unsigned long kDesktop = 0xFF01FE;  // in no picture or palette of the game
  const Window root = DefaultRootWindow(d);
  XSetWindowBackground(d, root, kDesktop);
  XClearWindow(d, root);
  XSync(d, False);
  const int cx = DisplayWidth(d, DefaultScreen(d)) / 2, cy = DisplayHeight(d, DefaultScreen(d)) / 2;
  focus(d, w);
  press(d, key);
  const Stretches desktop = watchFor(ms, [&] {
    XImage* img = XGetImage(d, root, cx, cy, 1, 1, AllPlanes, ZPixmap);
    const bool shows = img && (XGetPixel(img, 0, 0) & 0xFFFFFF) == kDesktop;
    if (img) XDestroyImage(img);
    return shows;
  });
  std::printf("longest desktop stretch %.1f ms (%d stretches)\n", desktop.longest, desktop.count);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc < 8 && !(mode == "start" && argc >= 5) && !(mode == "gap" && argc >= 5)) {
    std::fprintf(stderr, "usage: see the head of screen_probe.cpp\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  if (mode == "start") {
    const int rc = start(d, argv[2], std::atoi(argv[3]), argv + 4);
    XCloseDisplay(d);
    return rc;
  }
  const Window w = waitForWindow(d, argv[2]);
  if (!w) {
    std::fprintf(stderr, "no window named %s\n", argv[2]);
    return 1;
  }
  if (mode == "gap") {
    const int rc = gap(d, w, argv[3], std::atoi(argv[4]));
    XCloseDisplay(d);
    return rc;
  }
  const Area a{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
  int rc = 2;
  if ((mode == "keys" || mode == "pace") && argc >= 10) {
    rc = keys(d, w, a, std::atoi(argv[7]), std::atoi(argv[8]), std::vector<const char*>(argv + 9, argv + argc),
              mode == "pace");
  } else if (mode == "watch" && argc >= 11) {
    const unsigned long colour =
        (std::strtoul(argv[7], nullptr, 10) << 16) | (std::strtoul(argv[8], nullptr, 10) << 8) |
        std::strtoul(argv[9], nullptr, 10);
    rc = watch(d, w, a, colour, std::atoi(argv[10]), argc > 11 ? argv[11] : nullptr);
  }
  XCloseDisplay(d);
  return rc;
}
