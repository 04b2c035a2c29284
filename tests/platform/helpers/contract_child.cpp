// A child program of the contract cases, built for each body.
//   contract_child args <words...>           each word as hexadecimal bytes of its UTF-8, one a line
// On Windows every mode first checks that the shell's parser of command lines
// reads the same words as the C runtime (exit 65 when not).
//   contract_child exit <code> <text>        "out" on standard output, <text> on standard error; the
//                                            whole code also goes to the file that QRVN_WIN_EXIT_CODE_FILE
//                                            names, as the simulated Windows tools leave it
//   contract_child env <name>                the variable's value, or "unset"
//   contract_child cwd                       the current folder
//   contract_child copy                      standard input to standard output
//   contract_child wait <ready file>         writes its process id to the file, then waits until it is ended
//   contract_child hold-mutex <name> <ready file> <release file>
//                                            takes the named mutex, writes "owned" or "exists"
//                                            to the ready file, ends once the release file exists

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/named_mutex.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <shellapi.h>

#include "platform/win32/wide_text.h"
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

void make_file(const std::string& path, const std::string& text) {
    const fs::path target(path), partial(path + ".partial");
    std::ofstream(partial, std::ios::binary) << text;
    fs::rename(partial, target);
}

long own_pid() {
#ifdef _WIN32
    return static_cast<long>(::GetCurrentProcessId());
#else
    return static_cast<long>(::getpid());
#endif
}

int run(const std::vector<std::string>& args) {
    if (args.size() < 2) return 64;
    const std::string& mode = args[1];
    if (mode == "args") {
        static const char digits[] = "0123456789abcdef";
        for (std::size_t i = 2; i < args.size(); ++i) {
            std::string hex;
            for (unsigned char c : args[i]) {
                hex += digits[c >> 4];
                hex += digits[c & 15];
            }
            std::printf("%s\n", hex.c_str());
        }
        return 0;
    }
    if (mode == "exit" && args.size() == 4) {
        std::printf("out\n");
        std::fprintf(stderr, "%s", args[3].c_str());
        if (const char* wide = std::getenv("QRVN_WIN_EXIT_CODE_FILE")) std::ofstream(wide) << args[2];
        return std::atoi(args[2].c_str());
    }
    if (mode == "env" && args.size() == 3) {
        const char* value = std::getenv(args[2].c_str());
        std::printf("%s", value ? value : "unset");
        return 0;
    }
    if (mode == "cwd") {
        std::printf("%s", fs::current_path().string().c_str());
        return 0;
    }
    if (mode == "copy") {
        std::cout << std::cin.rdbuf();
        return 0;
    }
    if (mode == "wait" && args.size() == 3) {
        make_file(args[2], std::to_string(own_pid()));
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    if (mode == "hold-mutex" && args.size() == 5) {
        const quorvane::platform::NamedMutex mutex(args[2]);
        make_file(args[3], mutex.already_exists() ? "exists" : "owned");
        while (!fs::exists(args[4])) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return 0;
    }
    return 64;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.push_back(quorvane::platform::from_wide(argv[i]));
    // The shell's parser must read the line as the C runtime did.
    int count = 0;
    wchar_t** shell = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    bool same = shell && count == argc;
    for (int i = 1; same && i < argc; ++i) same = std::wstring(shell[i]) == argv[i];
    if (shell) ::LocalFree(shell);
    if (!same) {
        std::fprintf(stderr, "the shell's parser reads other arguments\n");
        return 65;
    }
    return run(args);
}
#else
int main(int argc, char** argv) { return run(std::vector<std::string>(argv, argv + argc)); }
#endif
