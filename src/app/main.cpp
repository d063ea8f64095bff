#include "Headless.h"

int main(int argc, char** argv) {
  if (kx::HeadlessWanted(argc, argv)) return kx::RunHeadless(argc, argv);
  return 0;
}
