// Finding and steering the other program's window (the tray and the main
// window), over each body, against windows of real other processes.

#include <chrono>
#include <thread>

#include "base/ipc_protocol.h"
#include "contract.h"
#include "platform/process_start.h"
#include "platform/tray_ipc.h"

using namespace quorvane::contract;
using quorvane::configure_ipc_argtypes;
using quorvane::WindowHandle;

namespace {

// The program file name as this system writes it ("Quorvane" or "Quorvane.exe").
std::string program_file(const std::string& stem) {
    return stem + contract_helper("contract_child").extension().string();
}

bool log_has(const fs::path& log, const std::string& line) {
    return wait_until([&] { return read_text(log).find(line + "\n") != std::string::npos; });
}

// A top-level window of another process, from `program`; it ends with the object.
class PeerWindow {
public:
    PeerWindow(const fs::path& program, const std::string& class_name, const std::string& title, const fs::path& log)
        : log_(log) {
        quorvane::StartRequest request;
        request.argv = {program.string(), "window", class_name, title, log.string()};
        pid_ = static_cast<long>(quorvane::start_detached(request));
        ready_ = log_has(log, "ready " + std::to_string(pid_));
        handle_ = configure_ipc_argtypes().FindWindowW(class_name, title);
    }
    ~PeerWindow() {
        if (handle_) configure_ipc_argtypes().PostMessageW(handle_, quorvane::IpcProtocol::WM_QUIT_MAIN_APP, 0, 0);
        wait_until([&] { return !process_running(pid_); });
    }
    PeerWindow(const PeerWindow&) = delete;
    PeerWindow& operator=(const PeerWindow&) = delete;
    bool ready() const { return ready_ && handle_; }
    long pid() const { return pid_; }
    const WindowHandle& handle() const { return handle_; }

private:
    fs::path log_;
    long pid_ = 0;
    bool ready_ = false;
    WindowHandle handle_;
};

}  // namespace

CONTRACT_CASE(WindowMessages, AWindowIsFoundByClassOrTitleAndKnowsItsProcess) {
    ContractMachine machine;
    const std::string title = unique_name("Quorvane"), class_name = unique_name("notifier");
    const PeerWindow peer(contract_helper("contract_child"), class_name, title, machine.scratch() / "peer.log");
    REQUIRE(peer.ready());
    const auto& user32 = configure_ipc_argtypes();
    for (const auto& found : {user32.FindWindowW(std::nullopt, title), user32.FindWindowW(class_name, std::nullopt)}) {
        REQUIRE(static_cast<bool>(found));
        CHECK_EQ(static_cast<long>(user32.GetWindowThreadProcessId(found)), peer.pid());
    }
    CHECK(!user32.FindWindowW(std::nullopt, title + " other"));
    CHECK(!user32.FindWindowW(class_name + "-other", std::nullopt));
    CHECK(!user32.FindWindowW(class_name, title + " other"));
}

CONTRACT_CASE(WindowMessages, PostedMessagesArriveInOrderWithTheirWords) {
    ContractMachine machine;
    const fs::path log = machine.scratch() / "peer.log";
    const PeerWindow peer(contract_helper("contract_child"), unique_name("Qt"), unique_name("Quorvane"), log);
    REQUIRE(peer.ready());
    const auto& user32 = configure_ipc_argtypes();
    using P = quorvane::IpcProtocol;
    CHECK(user32.PostMessageW(peer.handle(), P::WM_OPEN_PAGE, 1, 0));
    CHECK(user32.PostMessageW(peer.handle(), P::WM_OPEN_PAGE, 4, 0));
    CHECK(user32.PostMessageW(peer.handle(), P::WM_OPEN_PAGE, 6, -2));
    REQUIRE(log_has(log, "msg 1027 6 -2"));
    CHECK(read_text(log).find("msg 1027 1 0\nmsg 1027 4 0\nmsg 1027 6 -2\n") != std::string::npos);
}

CONTRACT_CASE(WindowMessages, AWindowTitledLikeTheMainWindowInAnotherProgramIsRefused) {
    ContractMachine machine;
    const fs::path impostor = machine.scratch() / program_file("Impostor");
    fs::copy_file(contract_helper("contract_child"), impostor);
    const std::string title = unique_name("Quorvane");
    const PeerWindow peer(impostor, "Qt", title, machine.scratch() / "peer.log");
    REQUIRE(peer.ready());
    const std::string own_dir = machine.scratch().path().string();
    CHECK(!quorvane::find_verified_window(title, "contract_child.exe"));
    CHECK(!quorvane::verify_window_owner(peer.handle(), "Quorvane.exe", own_dir));
    CHECK(quorvane::verify_window_owner(peer.handle(), "IMPOSTOR.exe", own_dir));
    CHECK(!quorvane::verify_window_owner(peer.handle(), "Impostor.exe", (machine.scratch() / "elsewhere").string()));
    CHECK(static_cast<bool>(quorvane::find_verified_window(title, "Impostor.exe", own_dir)));
    CHECK(!quorvane::verify_window_owner(WindowHandle{}, "Impostor.exe"));
}

// The tray's way to the main program: an impostor titled "Quorvane" gets
// nothing, and the installed program is started with the action instead.
CONTRACT_CASE(WindowMessages, TheTrayStartsTheInstalledProgramPastAnImpostor) {
    ContractMachine machine;
    const fs::path app = machine.scratch() / "Program Files" / "Quorvane", other = machine.scratch() / "other";
    fs::create_directories(app);
    fs::create_directories(other);
    fs::copy_file(contract_helper("contract_child"), app / program_file("Quorvane"));
    fs::copy_file(contract_helper("contract_child"), other / program_file("Quorvane"));
    const fs::path started = machine.scratch() / "started.log", peer_log = machine.scratch() / "peer.log";
    machine.set("QRVN_PEER_OUT", started.string());
    {
        const PeerWindow impostor(other / program_file("Quorvane"), "Qt", quorvane::IpcProtocol::MAIN_WINDOW_TITLE,
                                  peer_log);
        REQUIRE(impostor.ready());
        quorvane::launch_main_app("--backup", 2, app.string());
        CHECK(log_has(started, "started --backup"));
    }
    CHECK_EQ(read_text(peer_log).find("msg 1027"), std::string::npos);

    // The installed program's own window is steered, and nothing new starts.
    const fs::path main_log = machine.scratch() / "main.log";
    const PeerWindow main(app / program_file("Quorvane"), "Qt", quorvane::IpcProtocol::MAIN_WINDOW_TITLE, main_log);
    REQUIRE(main.ready());
    quorvane::launch_main_app("--settings", 4, app.string());
    CHECK(log_has(main_log, "msg 1027 4 0"));
    CHECK_EQ(read_text(started), std::string("started --backup\n"));
}
