// The main of every test program: Google Test's, plus a check after each case that
// it left the process environment and working folder as it found them, so a case
// cannot pass only because it runs in a process of its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

extern char** environ;

namespace {

using Environment = std::map<std::string, std::string>;

Environment environment() {
    Environment out;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        const auto eq = text.find('=');
        if (eq != std::string::npos) out.emplace(text.substr(0, eq), text.substr(eq + 1));
    }
    return out;
}

std::filesystem::path working_folder() {
    std::error_code ec;
    return std::filesystem::current_path(ec);
}

class ProcessStateCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        environment_ = environment();
        folder_ = working_folder();
    }

    // Runs before the result printer's OnTestEnd, so a failure added here is
    // reported with the case. The state is put back for the cases that follow.
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::string changed;
        for (const auto& [name, value] : environment()) {
            const auto was = environment_.find(name);
            if (was == environment_.end() || was->second != value) {
                changed += " " + name;
                if (was == environment_.end()) ::unsetenv(name.c_str());
                else
                    ::setenv(name.c_str(), was->second.c_str(), 1);
            }
        }
        for (const auto& [name, value] : environment_) {
            if (!std::getenv(name.c_str())) {
                changed += " " + name;
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
        if (!changed.empty()) {
            ADD_FAILURE() << "The case changed these environment variables and left them so:" << changed
                          << " (set them through test::ScopedEnv)";
        }
        if (working_folder() != folder_) {
            ADD_FAILURE() << "The case left the working folder at " << working_folder() << " (was " << folder_ << ")";
            std::error_code ec;
            std::filesystem::current_path(folder_, ec);
        }
    }

private:
    Environment environment_;
    std::filesystem::path folder_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateCheck);
    return RUN_ALL_TESTS();
}
