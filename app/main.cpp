// The program: the application object, then the shell's start-up sequence.

#include "shell/VelmorApplication.h"

int main(int argc, char **argv) {
    TVelmorApplication app(argc, argv);
    return ExecuterVelmor(app);
}
