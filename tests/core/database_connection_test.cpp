// Per-thread connections, the slot pool and the write lock, with real threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <thread>

#include "database_fixture.h"
#include "support/wait_for.h"

using namespace quorvane;
using namespace quorvane::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A thread that opens its connection and then holds it until told to close
// (or to end without closing).
class Holder {
public:
    enum class End { close, leave_open };

    explicit Holder(Database& store)
        : thread_([this, &store] {
              store.get_setting("language");
              opened_.set_value();
              const End end = end_.get_future().get();
              if (end == End::close) store.close();
          }) {
        opened_future_.wait();
    }
    ~Holder() { finish(End::close); }
    void finish(End end) {
        if (!thread_.joinable()) return;
        end_.set_value(end);
        thread_.join();
    }

private:
    std::promise<void> opened_;
    std::future<void> opened_future_ = opened_.get_future();
    std::promise<End> end_;
    std::thread thread_;
};

// The pool's own count, polled finely: a slot wait can be as short as half a second.
bool someone_waits_for_a_slot(const Database& store) {
    return wait_for([&] { return store.slot_waiter_count() > 0; }, 10s, 1ms);
}

class StorePool : public ::testing::Test {
protected:
    // The constructing thread holds one of the slots, so `holders` more fill the pool.
    StoreSettings small_pool(int max_connections, double timeout) {
        StoreSettings settings = settings_for(dir / "system.bin", machine);
        settings.max_connections = max_connections;
        settings.connection_acquire_timeout = timeout;
        return settings;
    }

    TempDir dir;
    FakeMachine machine;
};

TEST_F(StorePool, AThreadBeyondThePoolFailsAfterTheTimeOutAndHoldsNoSlot) {
    Database store(small_pool(10, 0.3));
    std::vector<std::unique_ptr<Holder>> holders;
    for (int i = 0; i < 9; ++i) holders.push_back(std::make_unique<Holder>(store));
    EXPECT_EQ(store.active_connection_count(), 10);

    std::string error;
    std::thread([&] {
        try {
            store.log_system_event("too many");
        } catch (const ConnectionPoolExhausted& e) {
            error = e.what();
        }
        // No slot was kept: once one is free, the same thread gets it.
        holders[0]->finish(Holder::End::close);
        store.log_system_event("now");
        store.close();
    }).join();
    EXPECT_EQ(error,
              "Timed out after 0.3s waiting for a free database connection slot (max_connections=10). Too many "
              "threads are holding open DB connections without closing them.");
    EXPECT_FALSE(store.is_fallback_mode());
    EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), 1);
}

TEST_F(StorePool, DefaultTimeOutReadsAsThirtyPointZero) {
    StoreSettings settings = small_pool(1, 30.0);
    Database store(std::move(settings));
    settings = small_pool(1, 0.0);
    Database instant(std::move(settings));
    std::string error;
    std::thread([&] {
        try {
            instant.get_setting("language");
        } catch (const ConnectionPoolExhausted& e) {
            error = e.what();
        }
    }).join();
    EXPECT_NE(error.find("Timed out after 0.0s"), std::string::npos) << error;
    EXPECT_NE(error.find("(max_connections=1)"), std::string::npos) << error;
}

TEST_F(StorePool, AWaitingThreadGoesOnAsSoonAsAHolderCloses) {
    Database store(small_pool(2, 30.0));
    Holder holder(store);
    auto waiter = std::async(std::launch::async, [&] {
        store.log_system_event("waited");
        store.close();
    });
    ASSERT_TRUE(someone_waits_for_a_slot(store));
    EXPECT_EQ(waiter.wait_for(0ms), std::future_status::timeout);
    const auto released = std::chrono::steady_clock::now();
    holder.finish(Holder::End::close);
    waiter.get();
    EXPECT_LT(std::chrono::steady_clock::now() - released, 5s);
}

TEST_F(StorePool, TheSlotOfAThreadThatEndedWithoutClosingIsReapedBeforeWaiting) {
    Database store(small_pool(2, 30.0));
    {
        Holder holder(store);
        holder.finish(Holder::End::leave_open);
    }
    const auto start = std::chrono::steady_clock::now();
    std::thread([&] {
        store.log_system_event("reaped");
        store.close();
    }).join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(StorePool, AHolderThatEndsDuringTheWaitIsReapedAfterTheTimeOut) {
    Database store(small_pool(2, 0.5));
    auto holder = std::make_unique<Holder>(store);
    std::string outcome = "none";
    std::thread waiter([&] {
        try {
            store.log_system_event("after the wait");
            outcome = "written";
        } catch (const std::exception& e) {
            outcome = e.what();
        }
        store.close();
    });
    ASSERT_TRUE(someone_waits_for_a_slot(store));
    holder->finish(Holder::End::leave_open);
    waiter.join();
    EXPECT_EQ(outcome, "written");
}

// A writer that waits for a slot must not hold the write lock meanwhile:
// the holders' own writes go through at once.
TEST_F(StorePool, AWriterWaitingForASlotDoesNotBlockOtherWriters) {
    Database store(small_pool(2, 30.0));
    std::promise<void> opened;
    std::promise<void> written;
    std::promise<void> may_close;
    std::thread holder([&] {
        store.get_setting("language");
        opened.set_value();
        auto go = may_close.get_future();
        // Once the waiter waits for a slot, write.
        EXPECT_TRUE(someone_waits_for_a_slot(store));
        store.log_system_event("holder wrote while the pool was full");
        written.set_value();
        go.wait();
        store.close();
    });
    opened.get_future().wait();  // the pool is full before the waiter comes
    std::thread waiter([&] {
        store.log_system_event("waiter");
        store.close();
    });
    auto done = written.get_future();
    EXPECT_EQ(done.wait_for(10s), std::future_status::ready) << "the holder's write is stuck behind the waiter";
    may_close.set_value();
    holder.join();
    waiter.join();
    EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), 2);
}

TEST_F(StorePool, CloseIsPerThreadAndANewOperationOpensAgain) {
    Database store(small_pool(10, 1.0));
    EXPECT_EQ(store.active_connection_count(), 1);
    std::thread([&] {
        store.close();  // never used: nothing happens
        store.log_system_event("worker");
        EXPECT_EQ(store.active_connection_count(), 2);
        store.close();
        store.close();
        EXPECT_EQ(store.active_connection_count(), 1);
        store.get_setting("language");
        EXPECT_EQ(store.active_connection_count(), 2);
        store.close_all();
    }).join();
    Holder worker(store);
    store.close_all();  // the constructing thread's only
    EXPECT_EQ(store.active_connection_count(), 1);
    EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), 1);
    EXPECT_EQ(store.active_connection_count(), 2);
}

TEST_F(StorePool, TwoStoresOnOneThreadHoldAConnectionAndASlotEach) {
    Database first(small_pool(1, 0.1));
    FakeMachine other;
    StoreSettings settings = settings_for(dir / "other.bin", other);
    settings.max_connections = 1;
    Database second(std::move(settings));
    first.log_system_event("one");
    second.log_system_event("two");
    EXPECT_EQ(first.active_connection_count(), 1);
    EXPECT_EQ(second.active_connection_count(), 1);
    EXPECT_EQ(count_rows(first.connection(), TABLE_SYSTEM_LOGS), 1);
}

TEST_F(StorePool, TheWriteLockIsReentrantAndExcludesOtherThreads) {
    Database store(small_pool(10, 1.0));
    std::unique_lock outer(store.write_lock());
    EXPECT_TRUE(store.write_lock().try_lock());
    store.write_lock().unlock();
    bool other_got_it = true;
    std::thread([&] { other_got_it = store.write_lock().try_lock(); }).join();
    EXPECT_FALSE(other_got_it);
}

TEST_F(StorePool, TenThreadsWritingAtOnceLoseNothing) {
    Database store(settings_for(dir / "system.bin", machine));
    constexpr int threads = 10, rows = 60;
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([&, t] {
            try {
                // Named numbers: g++ 12 warns falsely (-Wrestrict) on "literal" + std::to_string(...).
                const std::string thread = std::to_string(t);
                for (int i = 0; i < rows; ++i) {
                    const std::string row = std::to_string(i);
                    store.log_system_event("event " + thread + "/" + row, "INFO");
                    store.bulk_upsert_drivers({{{"driver_id", "D" + thread + "-" + row},
                                                {"hardware_id", nullptr},
                                                {"device_name", "dev"},
                                                {"installed_version", "1"},
                                                {"latest_version", "1"},
                                                {"driver_date", nullptr},
                                                {"publisher", nullptr},
                                                {"update_date", nullptr}}},
                                              t);
                }
            } catch (const std::exception&) {
                ++failures;
            }
            store.close();
        });
    for (auto& w : writers) w.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), threads * rows);
    EXPECT_EQ(count_rows(store.connection(), TABLE_DRIVERS), threads * rows);
}

// A later thread that cannot open the file sends the whole object to memory;
// what opened before keeps working on the file.
TEST_F(StorePool, AFailedLaterOpenDegradesTheStoreToOneSessionStoreInMemory) {
    LogCapture logs;
    const fs::path db = dir / "system.bin";
    Database store(settings_for(db, machine));
    store.log_system_event("before");
    fs::rename(db, dir / "moved.bin");
    fs::create_directory(db);

    std::thread([&] {
        store.log_system_event("in memory");
        store.close();
    }).join();
    EXPECT_TRUE(store.is_fallback_mode());
    EXPECT_TRUE(logged(logs, "error", "Failed to lazily create thread connection")) << logs.text();
    EXPECT_TRUE(logged(logs, "warning", "cannot be used")) << logs.text();

    store.log_system_event("still on the file");
    EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), 2);
    // After closing, this thread too works on the session's store in memory.
    store.close();
    store.log_system_event("in memory too");
    EXPECT_EQ(count_rows(store.connection(), TABLE_SYSTEM_LOGS), 2);
    EXPECT_TRUE(fs::is_directory(db));
}

}  // namespace
