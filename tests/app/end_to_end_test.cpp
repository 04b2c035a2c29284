// The real program under Xvfb against the reference backend: it comes up,
// enrols, takes the action of a second start, and shows the themed 1100 x 640
// window.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop_session.h"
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

struct Point {
    int x, y;
    const char* colour;
    const char* where;
};

// What the settled window shows, from its top-left corner.
const std::vector<Point> SETTLED{
    {600, 20, "#252730", "title bar"},
    {700, 60, "#1a2033", "header ribbon"},
    {5, 400, "#171c2c", "navigation column"},
    {15, 170, "#171c2c", "overview row"},
    {15, 350, "#2f3340", "backup row, selected by the second start"},
    {105, 560, "#212840", "content area"},
    {1000, 560, "#212840", "content area"},
    {1099, 20, "#252730", "right edge"},
    {1100, 20, "#000000", "outside"},
    {0, 639, "#171c2c", "bottom edge"},
    {0, 640, "#000000", "outside"},
};

// Each point of SETTLED the screen does not show, one line each; "" when all match.
// On a 1280 x 800 screen the centred window's top-left corner is (90, 80).
std::string differences(const QImage& screen) {
    if (screen.size() != QSize(1280, 800)) return "no 1280 x 800 screen";
    std::string out;
    for (const Point& p : SETTLED) {
        const std::string seen = screen.pixelColor(90 + p.x, 80 + p.y).name().toStdString();
        if (seen != p.colour)
            out += std::string(p.where) + " at " + std::to_string(p.x) + "," + std::to_string(p.y) + ": " + seen +
                   ", not " + p.colour + "\n";
    }
    return out;
}

TEST(EndToEnd, ProgramComesUpEnrolsTakesASecondStartsActionAndShowsTheThemedWindow) {
    Installation inst;
    BackendProcess backend;
    const auto shot = inst.dir() / "screen.png";
    const auto take = inst.dir() / "take";
    const auto done = inst.dir() / "done";
    // Once told to, the script shoots the screen again and again until the case has seen enough.
    const std::string script =
        "\"$QUORVANE\" & app=$!\n"
        "while [ ! -e \"$TAKE\" ]; do sleep 0.1; kill -0 $app 2>/dev/null || exit 3; done\n"
        "until [ -e \"$DONE\" ]; do\n"
        "  import -window root \"$SHOT.new.png\" && mv \"$SHOT.new.png\" \"$SHOT\"\n"
        "  kill -0 $app 2>/dev/null || exit 3\n"
        "done\n"
        "kill $app; wait $app\n";
    auto env = inst.env();
    env["QT_QPA_PLATFORM"] = "";
    env["QUORVANE"] = inst.exe().string();
    env["SHOT"] = shot.string();
    env["TAKE"] = take.string();
    env["DONE"] = done.string();
    env["QRVN_API_BASE"] = backend.server_base();
    env["QRVN_CA_BUNDLE"] = backend.ca_bundle();
    const auto exit_code = inst.dir() / "exit-code";
    // A failed case ends the program, its tray and the X server with it.
    std::optional<DesktopSession> desktop(std::in_place, std::vector<std::string>{"/bin/sh", "-c", script}, env,
                                          exit_code);

    ASSERT_TRUE(wait_for([&] { return enrolled(backend); }, std::chrono::seconds(60)))
        << inst.log_text() << backend.log() << backend.requests().dump();
    // A second start hands its action to this first instance and ends.
    const auto second = inst.run({"--backup"});
    EXPECT_EQ(second.exit_code, 0) << second.err;
    write_file(take, "");
    // The overlay leaves and the Backup page slides in: shots until one shows the settled window.
    QImage screen;
    const bool settled = wait_for(
        [&] {
            screen = QImage(QString::fromStdString(shot.string()));
            return !screen.isNull() && differences(screen).empty();
        },
        std::chrono::seconds(30));
    write_file(done, "");
    wait_for([&] { return std::filesystem::exists(exit_code); }, std::chrono::seconds(60));
    const std::string code = std::filesystem::exists(exit_code) ? read_file(exit_code) : "none";
    desktop.reset();
    ASSERT_FALSE(screen.isNull()) << "no screenshot; exit " << code;
    EXPECT_TRUE(settled) << differences(screen);
    EXPECT_EQ(inst.log_text().find("[ERROR]"), std::string::npos) << inst.log_text();
}

}  // namespace
}  // namespace quorvane::test
