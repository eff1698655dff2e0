// Stands in for the default browser in the test prefix: appends the URL it
// is asked to open to the file named by QV_URL_LOG, one line per call.
// Built for the windows subsystem, so that it shows no window at all.
#include <windows.h>
#include <cstdio>

int main(int argc, char** argv) {
    char path[MAX_PATH];
    if (!GetEnvironmentVariableA("QV_URL_LOG", path, sizeof path)) return 1;
    FILE* f = std::fopen(path, "ab");
    if (!f) return 1;
    std::fprintf(f, "%s\n", argc > 1 ? argv[1] : "");
    std::fclose(f);
    return 0;
}
