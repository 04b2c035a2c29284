# The shell's tests also start the real Quorvane program (built beside its signed companions).
find_package(Qt6 REQUIRED COMPONENTS Test)
set(app_EXTRA_LINKS Qt6::Widgets Qt6::Test)
