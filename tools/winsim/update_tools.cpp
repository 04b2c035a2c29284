/*
 * Answers the expand, shutdown and PowerShell command lines that unpack, restart, make restore
 * points and read back one device. Each handler recognises the exact form it simulates, logs the
 * call, applies the knob's delay and failure mode, and only then does the work. Cabinets are
 * handled by a real external tool, while restarts and restore points are changes to machine.json
 * made under its lock. An unknown expand or shutdown line throws SimError, but an unknown
 * PowerShell one returns nothing and is not logged here.
 */
#include "update_tools.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "ps_literal.h"
#include "session_end.h"

extern char** environ;

namespace quorvane::winsim {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

void apply_delay(const Knob& knob) {
    if (knob.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(knob.delay_ms));
}

// Runs the CAB tool with its output captured; the CAB format is its business.
Answer run_cab_tool(const std::vector<std::string>& args) {
    int out_pipe[2];
    if (::pipe(out_pipe) != 0) throw SimError{3, "expand: cannot make a pipe"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error share one pipe, so the captured text also holds the
    // tool's error messages.
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the spawn call; argv has to end
    // with a null pointer.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent then drops its own write end of the pipe. While that stayed open, the read loop
    // below would never see the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out_pipe[1]);
    if (rc != 0) {
        ::close(out_pipe[0]);
        throw SimError{3, "expand: cannot start " + args[0]};
    }
    // The output is drained before waiting for the child. In the other order, a child that fills
    // the pipe would block on writing while this process waits for it to exit.
    std::string output;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(out_pipe[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<size_t>(n));
    ::close(out_pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A tool ended by a signal has no exit status and counts as 1, a plain failure.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    return {code, output, {}};
}

const std::string EXPAND_BANNER = "File Expansion Utility (simulated)\r\n\r\n";

// Accepts "-d <cab>" to list and "-f:* <cab> <folder>" to extract, with the switch in either
// letter case. The cabinet is args[1] in both forms.
Answer run_expand(const SimMachine& machine, const std::vector<std::string>& args) {
    const bool listing = args.size() == 2 && lower(args[0]) == "-d";
    const bool extract = args.size() == 3 && lower(args[0]) == "-f:*";
    // Logged before the form is checked, so a refused command line also leaves a line, with an
    // empty command name.
    machine.log_invocation("expand", args, listing ? "list" : extract ? "extract" : "");
    if (!listing && !extract) throw SimError{2, "expand: command line not simulated"};
    const Knob knob = machine.knob("expand", listing ? "list" : "extract");
    apply_delay(knob);
    if (knob.mode == "fail")
        return {knob.exit_code, EXPAND_BANNER, knob.message.empty() ? "Can't open input file.\r\n" : knob.message};
    const fs::path cab = args[1];
    std::error_code ec;
    if (!fs::is_regular_file(cab, ec)) return {1, EXPAND_BANNER, "Can't open input file: " + cab.string() + ".\r\n"};
    if (listing) {
        const Answer tool = run_cab_tool({"gcab", "-t", cab.string()});
        if (tool.exit_code != 0) return {1, EXPAND_BANNER, "Not a cabinet file: " + cab.string() + "\r\n"};
        std::string out = EXPAND_BANNER;
        int count = 0;
        size_t start = 0;
        // Turns each line of the tool's listing into "<cab>: <name>". For "a.inf\nb.sys" the first
        // name ends at 5 and the next starts at 6; no newline follows it, so min() takes the size,
        // 11, as its end. Empty lines are not counted, and the total here is 2.
        while (start < tool.out.size()) {
            const size_t end = std::min(tool.out.find('\n', start), tool.out.size());
            const std::string name = tool.out.substr(start, end - start);
            start = end + 1;
            if (name.empty()) continue;
            // "garbage": the names without the cabinet's path in front.
            out += (knob.mode == "garbage" ? std::string() : cab.string() + ": ") + name + "\r\n";
            ++count;
        }
        return {0, out + std::to_string(count) + " files total.\r\n", {}};
    }
    const fs::path folder = args[2];
    if (!fs::is_directory(folder, ec))
        return {1, EXPAND_BANNER, "Can't open output folder: " + folder.string() + "\r\n"};
    const Answer tool = run_cab_tool({"gcab", "-x", "-C", folder.string(), cab.string()});
    // The tool's whole captured output goes into the error text, since its own explanation would
    // otherwise be lost.
    if (tool.exit_code != 0) return {1, EXPAND_BANNER, "Error expanding " + cab.string() + ": " + tool.out + "\r\n"};
    return {0, EXPAND_BANNER + "Expanding " + cab.string() + " to " + folder.string() + ".\r\n", {}};
}

// Simulates "/r /t <seconds> /c <comment>" and "/a". Both the pending restart and the watcher's
// schedule live in machine.json, and the two are set and erased together.
Answer run_shutdown(const SimMachine& machine, const std::vector<std::string>& args) {
    const bool restart = args.size() == 5 && lower(args[0]) == "/r" && lower(args[1]) == "/t" && lower(args[3]) == "/c";
    const bool abort = args.size() == 1 && lower(args[0]) == "/a";
    machine.log_invocation("shutdown", args, restart ? "restart" : abort ? "abort" : "");
    if (!restart && !abort) throw SimError{2, "shutdown: command line not simulated"};
    const Knob knob = machine.knob("shutdown", restart ? "restart" : "abort");
    apply_delay(knob);
    if (knob.mode == "fail")
        return {knob.exit_code, {}, knob.message.empty() ? "Access is denied.(5)\r\n" : knob.message};
    Answer answer;
    const int seconds = restart ? std::atoi(args[2].c_str()) : 0;
    // Built before update() takes the lock, so listing the windows does not hold up other
    // processes. The schedule is simply dropped if a restart turns out to be pending already.
    const json session_end = restart ? schedule_session_end(seconds) : json();
    // The pending test runs inside the locked change, so of two restarts requested at once only
    // one can find none pending. An early return sets the answer and leaves the content as it was
    // read.
    machine.update([&](json& data) {
        const bool pending = data.contains("pending_restart") && data["pending_restart"].is_object();
        if (restart) {
            if (pending) {
                answer = {1190, {}, "A system shutdown has already been scheduled.(1190)\r\n"};
                return;
            }
            // Both entries must be on disk before the watcher starts, because it looks up its
            // token there and takes a missing one as an abort.
            data["pending_restart"] = {{"seconds", seconds}, {"comment", args[4]}};
            data["session_end"] = session_end;
        } else {
            if (!pending) {
                answer = {
                    1116, {}, "Unable to abort the system shutdown because no shutdown was in progress.(1116)\r\n"};
                return;
            }
            data.erase("pending_restart");
            // Erasing the schedule is what stops a waiting watcher: its next poll no longer finds
            // its token, and it ends without closing programs.
            data.erase("session_end");
        }
    });
    // The restart falls due after the command has returned, as on Windows.
    if (restart && answer.exit_code == 0) start_session_end_watcher(session_end["token"].get<std::string>());
    return answer;
}

// Plays the restore point script: the failure modes each answer at once and change nothing, and
// any other mode goes on to record a point in machine.json. Apart from "garbage", every outcome is
// one JSON line on standard output, with the stage telling how far the script got.
Answer restore_point(const SimMachine& machine, const Knob& knob) {
    auto result = [](bool ok, const std::string& stage, const std::string& message, const std::string& note) {
        return json{{"success", ok}, {"stage", stage}, {"message", message}, {"note", note}}.dump() + "\r\n";
    };
    // Gives only plain error text and no JSON, so a caller has nothing to parse.
    if (knob.mode == "garbage")
        return {1, {}, "Checkpoint-Computer : This command is not supported on this platform.\r\n"};
    if (knob.mode == "vss_disabled")
        return {1,
                result(false, "vss_service",
                       "VSS - Service 'Volume Shadow Copy (VSS)' cannot be started due to the "
                       "following error: Cannot start service VSS on computer '.'.",
                       ""),
                {}};
    if (knob.mode == "no_protection")
        return {
            1, result(false, "enable_protection", "The system protection cannot be turned on for the drive.", ""), {}};
    if (knob.mode == "fail")
        return {1,
                result(false, "checkpoint",
                       knob.message.empty() ? "The restore point could not be created." : knob.message, ""),
                {}};
    // The script names the point through $env:DRV_RP_NAME, so the description arrives in the
    // environment and not in the arguments. When unset it is recorded as an empty string.
    const char* description = std::getenv("DRV_RP_NAME");
    const long long now = static_cast<long long>(std::time(nullptr));
    bool throttled = false;
    machine.update([&](json& data) {
        json& restore = data["system_restore"];
        if (!restore.is_object()) restore = json::object();
        json& points = restore["points"];
        if (!points.is_array()) points = json::array();
        // Newest time and highest number are taken over all points, so their order in the file
        // does not matter. A point made 3600 seconds ago blocks a new one; at exactly 86400
        // seconds it no longer does.
        long long newest_time = 0;
        long long highest = 0;
        for (const auto& p : points) {
            newest_time = std::max(newest_time, p.value("creation_time", 0LL));
            highest = std::max(highest, p.value("sequence_number", 0LL));
        }
        // Windows makes at most one point in 24 hours; the checkpoint only warns.
        if (!points.empty() && now - newest_time < 86400) {
            throttled = true;
            return;
        }
        // Numbers continue from the highest found: after 3 and 7 comes 8, and the first point in
        // an empty list gets 1.
        points.push_back({{"sequence_number", highest + 1},
                          {"description", description ? description : ""},
                          {"type", "MODIFY_SETTINGS"},
                          {"creation_time", now}});
    });
    // A throttled request still succeeds with exit code 0; only the note "throttled" and the
    // warning on standard error tell it from a created point.
    std::string err;
    if (throttled)
        err =
            "WARNING: A new system restore point cannot be created because one has already been created within the "
            "past 1440 minutes.\r\n";
    return {0, result(true, "checkpoint", "", throttled ? "throttled" : "created"), err};
}

// Recognises the script that reads one device's name and version, and returns the device id in it.
// The script is rebuilt around the id it holds and compared as a whole, so any other difference in
// the text gives nothing.
std::optional<std::string> live_device_id(const std::string& script) {
    const std::string head = UTF8_PREFIX + "$d = Get-PnpDevice -InstanceId ";
    if (!script.starts_with(head)) return std::nullopt;
    size_t pos = head.size();
    const auto id = parse_ps_literal(script, pos);
    if (!id) return std::nullopt;
    // The literal is kept as written, with its quotes and doublings, because the script repeats it
    // in that form. For 'A''B' raw is all six characters, while id is A'B.
    const std::string raw = script.substr(head.size(), pos - head.size());
    const std::string expected = head + raw +
                                 " -ErrorAction SilentlyContinue; $v = (Get-PnpDeviceProperty -InstanceId " + raw +
                                 " -KeyName 'DEVPKEY_Device_DriverVersion' -ErrorAction SilentlyContinue).Data; "
                                 "[pscustomobject]@{ Name = $d.FriendlyName; Version = $v } | ConvertTo-Json -Compress";
    if (script != expected) return std::nullopt;
    return id;
}

// Answers with the first device whose id matches, ignoring letter case, unless it is marked
// pnp_device: false. Without a match the call still succeeds, and both Name and Version are null.
Answer live_device(const SimMachine& machine, const std::string& id) {
    json name = nullptr, version = nullptr;
    for (const auto& device : machine.devices()) {
        if (upper(device.value("device_id", "")) != upper(id) || device.value("pnp_device", true) == false) continue;
        // A friendly_name that is present wins even when it is null; device_name is used only if
        // the key is absent.
        name = device.contains("friendly_name") ? device["friendly_name"] : device.value("device_name", json(nullptr));
        version = device.value("driver_version", json(nullptr));
        const auto props = device.find("properties");
        // A per-device property overrides driver_version, which lets a machine report a live
        // version different from the one in its driver record.
        if (props != device.end() && props->is_object() && props->contains("DEVPKEY_Device_DriverVersion"))
            version = (*props)["DEVPKEY_Device_DriverVersion"];
        break;
    }
    nlohmann::ordered_json out{{"Name", name}, {"Version", version}};
    return {0, out.dump() + "\r\n", {}};
}

}  // namespace

// An empty result means the command line is not one of these, leaving the caller to deal with it.
std::optional<Answer> run_update_tool(const SimMachine& machine, const std::string& tool,
                                      const std::vector<std::string>& args) {
    if (tool == "expand") return run_expand(machine, args);
    if (tool == "shutdown") return run_shutdown(machine, args);
    if (tool != "powershell") return std::nullopt;
    // The restore wizard, started as a process of its own; the call only starts it.
    if (args.size() == 1 && args[0] == "Start-Process rstrui.exe") {
        machine.log_invocation("powershell", args, "restore_wizard");
        const Knob knob = machine.knob("powershell", "restore_wizard");
        apply_delay(knob);
        if (knob.mode == "fail")
            return Answer{knob.exit_code,
                          {},
                          knob.message.empty() ? "Start-Process : This command cannot be run due to the error: The "
                                                 "system cannot find the file specified.\r\n"
                                               : knob.message};
        return Answer{0, {}, {}};
    }
    // This long script is recognised by characteristic fragments, not by its full text, so changes
    // elsewhere in it do not matter. Changing one of these fragments in the program means changing
    // it here too.
    if (args.size() == 5 && args[0] == "-NoProfile" && args[1] == "-ExecutionPolicy" && args[2] == "Bypass" &&
        args[3] == "-Command" &&
        contains_all(args[4], {"$ErrorActionPreference = 'Stop'", "foreach ($name in @('VSS', 'swprv'))",
                               "Enable-ComputerRestore -Drive $drive", "Get-ComputerRestorePoint",
                               "Checkpoint-Computer -Description $env:DRV_RP_NAME -RestorePointType 'MODIFY_SETTINGS'",
                               "ConvertTo-Json -Compress"})) {
        machine.log_invocation("powershell", args, "restore_point");
        const Knob knob = machine.knob("powershell", "restore_point");
        apply_delay(knob);
        return restore_point(machine, knob);
    }
    if (is_command_form(args)) {
        const auto id = live_device_id(args[3]);
        // Leaves before anything is logged or delayed, so a script that is not the live device
        // query has no effect here.
        if (!id) return std::nullopt;
        machine.log_invocation("powershell", args, "live_device");
        const Knob knob = machine.knob("powershell", "live_device");
        apply_delay(knob);
        if (knob.mode == "fail")
            return Answer{
                knob.exit_code, {}, knob.message.empty() ? "live_device: simulated failure\r\n" : knob.message};
        // Error text on standard output with exit code 0: a caller that checks only the exit code
        // would take it for an answer.
        if (knob.mode == "garbage") return Answer{0, "Get-PnpDevice : Access denied\r\n", {}};
        return live_device(machine, *id);
    }
    return std::nullopt;
}

}  // namespace quorvane::winsim
