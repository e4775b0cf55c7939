// cmd.exe's entry point.
#include "cmdproc/entry.h"

int main(int argc, char** argv) {
    return vosku::cmdproc::command_processor_main(argc, argv);
}
