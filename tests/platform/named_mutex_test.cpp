#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/named_mutex.h"
#include "support/temp_dir.h"

using namespace quorvane::platform;

TEST(NamedMutex, OneHolderAtATimeUntilItGoes) {
    quorvane::test::TempDir dir;
    ::setenv("QRVN_RUNTIME_DIR", (dir / "run").c_str(), 1);
    const std::string name = "Global\\Quorvane_SingleInstance";
    {
        NamedMutex first(name);
        EXPECT_FALSE(first.already_exists());
        NamedMutex second(name);
        EXPECT_TRUE(second.already_exists());
        EXPECT_FALSE(NamedMutex("Global\\Other").already_exists());

        // Another process sees it taken too.
        const pid_t child = ::fork();
        if (child == 0) ::_exit(NamedMutex(name).already_exists() ? 0 : 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_FALSE(NamedMutex(name).already_exists());

    // A holder that dies without cleaning up frees it as well.
    const pid_t holder = ::fork();
    if (holder == 0) {
        static NamedMutex* held = new NamedMutex(name);
        (void)held;
        ::_exit(0);
    }
    ::waitpid(holder, nullptr, 0);
    EXPECT_FALSE(NamedMutex(name).already_exists());
    ::unsetenv("QRVN_RUNTIME_DIR");
}
