// The real program under Xvfb against the reference backend: it comes up,
// enrols, takes the action of a second start, and shows the themed 1100 x 640
// window.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <filesystem>
#include <thread>

#include "installation.h"
#include "support/backend_fixture.h"
#include "support/wait_for.h"

namespace quorvane::test {
namespace {

bool enrolled(const BackendProcess& backend) {
    for (const auto& r : backend.requests())
        if (r.dump().find("/add-machine") != std::string::npos) return true;
    return false;
}

TEST(EndToEnd, ProgramComesUpEnrolsTakesASecondStartsActionAndShowsTheThemedWindow) {
    Installation inst;
    BackendProcess backend;
    const auto shot = inst.dir() / "screen.png";
    const auto take = inst.dir() / "take";
    const auto done = inst.dir() / "done";
    // On a 1280 x 800 screen the centred window's top-left corner is (90, 80).
    const std::string script =
        "\"$QUORVANE\" & app=$!\n"
        "while [ ! -e \"$TAKE\" ]; do sleep 0.1; kill -0 $app 2>/dev/null || exit 3; done\n"
        "import -window root \"$SHOT\"\n"
        "touch \"$DONE\"\n"
        "kill $app; wait $app\n";
    auto env = inst.env();
    env["QT_QPA_PLATFORM"] = "";
    env["QUORVANE"] = inst.exe().string();
    env["SHOT"] = shot.string();
    env["TAKE"] = take.string();
    env["DONE"] = done.string();
    env["QRVN_API_BASE"] = backend.server_base();
    env["QRVN_CA_BUNDLE"] = backend.ca_bundle();
    const int pid =
        start_child({"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x800x24", "/bin/sh", "-c", script}, env);

    ASSERT_TRUE(wait_for([&] { return enrolled(backend); }, std::chrono::seconds(60)))
        << inst.log_text() << backend.log() << backend.requests().dump();
    // A second start hands its action to this first instance and ends.
    const auto second = inst.run({"--backup"});
    EXPECT_EQ(second.exit_code, 0) << second.err;
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the overlay leaves, the page slides in
    write_file(take, "");
    const int code = wait_child(pid);
    ASSERT_TRUE(std::filesystem::exists(done)) << "exit " << code;

    QImage screen(QString::fromStdString(shot.string()));
    ASSERT_FALSE(screen.isNull());
    ASSERT_EQ(screen.size(), QSize(1280, 800));
    auto at = [&](int x, int y) { return screen.pixelColor(90 + x, 80 + y).name().toStdString(); };
    struct Point {
        int x, y;
        const char* colour;
        const char* where;
    };
    for (const Point& p : {Point{600, 20, "#252730", "title bar"}, Point{700, 60, "#1a2033", "header ribbon"},
                           Point{5, 400, "#171c2c", "navigation column"}, Point{15, 170, "#171c2c", "overview row"},
                           Point{15, 350, "#2f3340", "backup row, selected by the second start"},
                           Point{105, 560, "#212840", "content area"}, Point{1000, 560, "#212840", "content area"},
                           Point{1099, 20, "#252730", "right edge"}, Point{1100, 20, "#000000", "outside"},
                           Point{0, 639, "#171c2c", "bottom edge"}, Point{0, 640, "#000000", "outside"}}) {
        EXPECT_EQ(at(p.x, p.y), p.colour) << p.where << " at " << p.x << "," << p.y;
    }
    EXPECT_EQ(inst.log_text().find("[ERROR]"), std::string::npos) << inst.log_text();
}

}  // namespace
}  // namespace quorvane::test
