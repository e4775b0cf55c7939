// The shell's entry point.
#include "core/startup.h"

int main(int argc, char** argv) {
    return vosku::vosku_main(argc, argv);
}
