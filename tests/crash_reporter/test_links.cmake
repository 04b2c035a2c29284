# The crash reporter's tests drive its window with QTest and read zips with libzip.
find_package(Qt6 REQUIRED COMPONENTS Test)
set(crash_reporter_EXTRA_LINKS Qt6::Test PkgConfig::LIBZIP)

# Shows the crash reporter's window in its states on a real X server and saves what the screen shows.
add_executable(mirkwell_shot ${CMAKE_CURRENT_LIST_DIR}/helpers/mirkwell_shot.cpp)
target_link_libraries(mirkwell_shot PRIVATE quorvane_crash_reporter Qt6::Test)
set_target_properties(mirkwell_shot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/support)
target_include_directories(mirkwell_shot PRIVATE ${PROJECT_SOURCE_DIR}/tests)
