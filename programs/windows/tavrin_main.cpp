// tavrin.exe: the Windows launcher. The window and the wiring of the
// subsystems come with the Windows platform layer; until then the program
// only says what it is.
#include <cstdio>

int main() {
    std::puts("tavrin: the Windows launcher is not wired yet");
    return 1;
}
