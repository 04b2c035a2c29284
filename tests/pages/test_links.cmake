# The page tests drive real widgets with QTest.
find_package(Qt6 REQUIRED COMPONENTS Test)
set(pages_EXTRA_LINKS Qt6::Test)
