#pragma once
// What the backend client and the enrolment need of the store: the machine key
// rows and the clock-offset setting. The encrypted `Database` provides these.

#include <optional>
#include <string>

#include "core/key_material.h"

namespace quorvane {

// A key row as read: `read_ok` false when the store could not be read, which
// is never the same as a missing row.
struct KeyRowRead {
    bool read_ok = false;
    std::optional<std::string> value;
    bool missing() const { return read_ok && !value; }
};

class ClientStore {
public:
    virtual ~ClientStore() = default;

    // Null when no key id is stored, or it is empty or blank.
    virtual std::optional<std::string> fetch_key_id() = 0;
    virtual bool save_key_id(const std::string& key_id) = 0;
    // Null when the row is missing or cannot be unprotected and loaded (logged by the store).
    virtual PrivateKey fetch_decrypted_private_key() = 0;
    virtual std::optional<std::string> fetch_public_key_pem() = 0;
    // As the two fetches, telling a read error from a missing row.
    virtual KeyRowRead read_public_key_pem() { return {true, fetch_public_key_pem()}; }
    virtual KeyRowRead read_key_id() { return {true, fetch_key_id()}; }
    virtual bool save_keys(const std::string& public_pem, const std::string& protected_private_key) = 0;

    // Seconds, server minus local; 0 when none is stored. Store errors are thrown.
    virtual long long get_clock_offset() = 0;
    virtual void save_clock_offset(long long seconds) = 0;

    // Closes the calling thread's store connection (a worker's run has ended).
    virtual void close() {}
};

}  // namespace quorvane
