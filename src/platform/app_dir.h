#pragma once

#include <string>

namespace quorvane {

// The folder of the running program's executable; the three programs and their
// signature files lie side by side in it.
std::string get_app_dir();
// The full path of the running program's executable, as this system writes it.
std::string get_app_executable();

}  // namespace quorvane
