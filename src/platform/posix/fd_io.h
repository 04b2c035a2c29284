#pragma once
// Whole reads and writes on a file descriptor: short transfers and EINTR are
// retried until all `size` bytes have moved.

#include <cstddef>

namespace quorvane {

// False when the descriptor fails or (for a read) ends before `size` bytes.
bool write_all(int fd, const void* data, std::size_t size);
bool read_all(int fd, void* data, std::size_t size);

}  // namespace quorvane
