#include "harness/runner.h"
#include "suite/registry.h"

int main(int argc, char** argv) {
  harness::run_main(suite::registry(), argc, argv);
  return 0;
}
