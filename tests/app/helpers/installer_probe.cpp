// Stands in for a downloaded program installer: writes how many arguments it was
// given to the file that QRVN_TEST_INSTALLER_MARKER names, and exits.

#include <cstdio>
#include <cstdlib>

int main(int argc, char**) {
    const char* marker = std::getenv("QRVN_TEST_INSTALLER_MARKER");
    if (!marker) return 2;
    std::FILE* file = std::fopen(marker, "w");
    if (!file) return 1;
    std::fprintf(file, "started with %d argument(s)\n", argc - 1);
    return std::fclose(file) == 0 ? 0 : 1;
}
