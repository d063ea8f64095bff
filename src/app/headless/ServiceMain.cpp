// kx-pabxd: the capture service alone, without the window and without Qt,
// for systemd units and servers that run one service per exchange.
#include "Headless.h"

int main(int argc, char** argv) { return kx::RunHeadless(argc, argv, "kx-pabxd"); }
