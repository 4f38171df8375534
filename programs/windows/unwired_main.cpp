// tavrin.exe while the game library has no Windows archive reader: the
// launcher cannot be linked without one, so this stand-in says so.
#include <cstdio>

int main() {
    std::fputs("tavrin: this build has no archive reader for Windows; the launcher is not linked\n", stderr);
    return 1;
}
