/*
 * Turns the argument list into a CommandLine and builds the usage text, both from one table of
 * flags. Parsing goes from left to right and stops at the first help switch or the first known
 * flag written with a value. If neither turns up, the flags seen become the scan switch and at
 * most one tray action. Nothing is printed here; the caller gets the text and the outcome.
 */
#include "app/command_line.h"

#include <array>

#include "base/app_state.h"
#include "base/ipc_protocol.h"

namespace quorvane {

namespace {

// `name` is a reference, so the string it is bound to must outlive the static table.
struct Flag {
    const std::string& name;
    const char* help;
    int action;  // 0: not an action flag
};

// In precedence order: of several action flags, the first listed here wins.
const std::array<Flag, 5>& flags() {
    // Auto scan has to stay at index 0, because the parser reads given[0] for it and looks for
    // actions from index 1. The size must match that of `given`.
    static const std::array<Flag, 5> table{{
        {AppValidArgs::ARGS_AUTO_SCAN, "Run scan automatically in background", 0},
        {AppValidArgs::ARGS_BACKUP, "Open/trigger backup from tray menu", IpcProtocol::TRAY_ACTION_BACKUP},
        {AppValidArgs::ARGS_CHECK_UPDATES, "Trigger update check from tray menu",
         IpcProtocol::TRAY_ACTION_CHECK_UPDATES},
        {AppValidArgs::ARGS_SETTINGS, "Open settings from tray menu", IpcProtocol::TRAY_ACTION_SETTINGS},
        {AppValidArgs::ARGS_SCAN_SUMMARY, "Open the scan results page", IpcProtocol::TRAY_ACTION_SCAN_SUMMARY},
    }};
    return table;
}

const std::string HELP_LONG = "--help";
const std::string HELP_SHORT = "-h";

std::string usage_line() {
    std::string line = "usage: " + Config::APP_NAME + " [-h]";
    for (const auto& f : flags()) line += " [" + f.name + "]";
    return line;
}

}  // namespace

std::string command_line_usage() {
    std::string text = usage_line() + "\n\nVantrelle\n\noptions:\n";
    auto row = [&text](const std::string& names, const std::string& help) {
        std::string cell = "  " + names;
        // Pads the names to 20 characters, or by two spaces if they are longer: "  -h, --help" has
        // 12 and gets 8 more.
        cell.resize(std::max<size_t>(cell.size() + 2, 20), ' ');
        text += cell + help + "\n";
    };
    row(HELP_SHORT + ", " + HELP_LONG, "show this help message and exit");
    for (const auto& f : flags()) row(f.name, f.help);
    return text;
}

CommandLine parse_command_line(const std::vector<std::string>& args) {
    CommandLine result;
    std::array<bool, 5> given{};
    for (const auto& arg : args) {
        if (arg == HELP_LONG || arg == HELP_SHORT) {
            result.outcome = CommandLine::Outcome::Help;
            result.text = command_line_usage();
            return result;
        }
        const auto eq = arg.find('=');
        // Without '=' `eq` is npos, and substr then returns the whole argument.
        const std::string name = arg.substr(0, eq);
        for (size_t i = 0; i < flags().size(); ++i) {
            if (name != flags()[i].name) continue;
            if (eq != std::string::npos) {
                result.outcome = CommandLine::Outcome::UsageError;
                result.text = usage_line() + "\n" + Config::APP_NAME + ": error: argument " + name +
                              ": ignored explicit argument '" + arg.substr(eq + 1) + "'\n";
                return result;
            }
            given[i] = true;
        }
        if (name == HELP_LONG && eq != std::string::npos) {
            result.outcome = CommandLine::Outcome::UsageError;
            result.text = usage_line() + "\n" + Config::APP_NAME +
                          ": error: argument -h/--help: ignored explicit argument '" + arg.substr(eq + 1) + "'\n";
            return result;
        }
    }
    result.auto_scan = given[0];
    // Table order decides, not the order typed: with backup (1) and settings (3) both given,
    // backup is run. Auto scan can be set beside an action.
    for (size_t i = 1; i < flags().size(); ++i) {
        if (given[i]) {
            result.pending_action = flags()[i].action;
            break;
        }
    }
    return result;
}

}  // namespace quorvane
