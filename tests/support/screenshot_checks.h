#pragma once
// Shared by the screenshot tests: run a screenshot program on a real X server
// (Xvfb), read the rectangles it prints ("name x y w h" a line) and look for
// colours in the picture it saved.

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/looks.h"

namespace quorvane::test {

// With QRVN_DOCS_DIR set, a screenshot test copies its picture there under
// `name`: the pictures in docs/ that the README shows are made this way.
inline void keep_for_docs(const std::string& png, const std::string& name) {
    const char* docs = std::getenv("QRVN_DOCS_DIR");
    if (!docs || !*docs) return;
    std::filesystem::create_directories(docs);
    std::filesystem::copy_file(png, std::filesystem::path(docs) / name,
                               std::filesystem::copy_options::overwrite_existing);
}

// Runs the helper program with its arguments under Xvfb, on the xcb platform,
// in the C locale and on UTC unless `env` says otherwise: the pictures are
// compared with references made elsewhere.
inline ChildResult run_screenshot_program(const std::string& helper, const std::vector<std::string>& args,
                                          std::map<std::string, std::string> env = {}) {
    std::vector<std::string> argv{"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x800x24", helper_path(helper)};
    argv.insert(argv.end(), args.begin(), args.end());
    env["QT_QPA_PLATFORM"] = "xcb";
    env.try_emplace("LANG", "C.UTF-8");
    env.try_emplace("LC_ALL", "C.UTF-8");
    env.try_emplace("TZ", "UTC");
    return run_child(argv, env);
}

// The "name x y w h" lines of the output; other lines ("cut ...", "layout ...") are passed over.
inline std::map<std::string, QRect> parse_rects(const std::string& out) {
    std::map<std::string, QRect> rects;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string name, rest;
        int x, y, w, h;
        if (in >> name >> x >> y >> w >> h && !(in >> rest)) rects[name] = QRect(x, y, w, h);
    }
    return rects;
}

// The "layout <finding>" lines a screenshot program printed (support/layout_checks.h).
inline std::vector<std::string> layout_faults(const std::string& out) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("layout ", 0) == 0) found.push_back(line);
    return found;
}

inline bool near(const QColor& a, const QColor& b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

inline int count_near(const QImage& image, const QRect& rect, const QColor& colour, int tolerance) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) n += near(image.pixelColor(x, y), colour, tolerance);
    }
    return n;
}

// The colour anywhere in the rectangle (text is antialiased).
inline bool has_colour(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 8) {
    return count_near(image, rect, colour, tolerance) > 0;
}

}  // namespace quorvane::test
