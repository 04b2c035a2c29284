# The shell's tests also start the real Quorvane program (built beside its signed companions).
find_package(Qt6 REQUIRED COMPONENTS Test)
set(app_EXTRA_LINKS Qt6::Widgets Qt6::Test)

# Opens the main window with its right menu panel on a real X server and saves what the screen shows.
add_executable(panel_shot ${CMAKE_CURRENT_LIST_DIR}/helpers/panel_shot.cpp)
target_link_libraries(panel_shot PRIVATE quorvane_app Qt6::Test)
set_target_properties(panel_shot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/support)
target_include_directories(panel_shot PRIVATE ${PROJECT_SOURCE_DIR}/tests)
