# Widget tests drive the widgets with QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
set(ui_EXTRA_LINKS Qt6::Test)

# Shows a themed window on a real X server and saves what the screen shows.
add_executable(ui_theme_shot ${CMAKE_CURRENT_LIST_DIR}/helpers/ui_theme_shot.cpp)
target_link_libraries(ui_theme_shot PRIVATE quorvane_ui Qt6::Test)
set_target_properties(ui_theme_shot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/support)
target_include_directories(ui_theme_shot PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# Shows progress rings at a few values on a real X server and saves what the screen shows.
add_executable(ring_shot ${CMAKE_CURRENT_LIST_DIR}/helpers/ring_shot.cpp)
target_link_libraries(ring_shot PRIVATE quorvane_ui Qt6::Test)
set_target_properties(ring_shot PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/support)
target_include_directories(ring_shot PRIVATE ${PROJECT_SOURCE_DIR}/tests)
