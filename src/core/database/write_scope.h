#pragma once
// One committed write of a record group: the thread's connection is taken
// before the write lock, so a writer never holds the lock while it waits for
// a connection slot. A failure rolls back what this write began.

#include <exception>
#include <mutex>

#include "core/database/connection_manager.h"

namespace quorvane {

template <class Body>
void committed_write(ConnectionManager& store, Body&& body) {
    Connection& db = store.connection();
    std::lock_guard lock(store.write_lock());
    const bool joined = db.in_transaction();
    try {
        body(db);
        db.commit();
    } catch (...) {
        if (!joined) {
            try {
                db.rollback();
            } catch (...) {
            }
        }
        throw;
    }
}

}  // namespace quorvane
