#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <thread>

#include "core/releases_db_connection.h"

using namespace quorvane;

namespace {

struct FakeStore {
    std::thread::id closed_on;
    int closes = 0;
    bool fail = false;
    void close() {
        ++closes;
        closed_on = std::this_thread::get_id();
        if (fail) throw std::runtime_error("close failed");
    }
};

struct FakeClient {
    std::shared_ptr<FakeStore> database;
};

struct ClientWithAccessor {
    FakeStore store;
    FakeStore& database() { return store; }
};

struct AccessorWorker {
    std::unique_ptr<ClientWithAccessor> api_client = std::make_unique<ClientWithAccessor>();
    int run() { return 7; }
};

struct Worker {
    FakeStore* database = nullptr;
    std::shared_ptr<FakeClient> api_client;
    int run(int x) { return x * 2; }
    void fail() { throw std::logic_error("run failed"); }
};

}  // namespace

TEST(ReleasesDbConnection, ClosesTheWorkersStoreOnItsThreadAfterSuccessAndFailure) {
    FakeStore store;
    Worker worker;
    worker.database = &store;
    std::thread::id runner;
    std::thread t([&] {
        runner = std::this_thread::get_id();
        EXPECT_EQ(releases_db_connection(worker, &Worker::run, 21), 42);
        EXPECT_THROW(releases_db_connection(worker, &Worker::fail), std::logic_error);
    });
    t.join();
    EXPECT_EQ(store.closes, 2);
    EXPECT_EQ(store.closed_on, runner);
}

TEST(ReleasesDbConnection, FallsBackToTheClientsStoreAndIgnoresCloseErrors) {
    Worker worker;
    worker.api_client = std::make_shared<FakeClient>();
    worker.api_client->database = std::make_shared<FakeStore>();
    worker.api_client->database->fail = true;
    EXPECT_EQ(releases_db_connection(worker, &Worker::run, 1), 2);
    EXPECT_THROW(releases_db_connection(worker, &Worker::fail), std::logic_error);
    EXPECT_EQ(worker.api_client->database->closes, 2);

    Worker bare;  // neither store: nothing to close, the run still happens
    EXPECT_EQ(releases_db_connection(bare, &Worker::run, 3), 6);

    AccessorWorker by_accessor;
    EXPECT_EQ(releases_db_connection(by_accessor, &AccessorWorker::run), 7);
    EXPECT_EQ(by_accessor.api_client->store.closes, 1);
}
