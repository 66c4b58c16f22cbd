// quarzel-cli: the command-line front end of the core library.
#include <cstdio>

int main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "quarzel-cli: not built yet\n");
    return 1;
}
