// The installer program: not built yet; it only reports that and ends.
#include <cstdio>

int main() {
    std::fputs("setup: the installer is not built yet\n", stderr);
    return 1;
}
