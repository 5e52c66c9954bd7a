#include "hatch/program.h"
#include "platform/services.h"

int main(int argc, char** argv) {
  platform::SetHostArguments(argc, argv);
  return hatch::RunProgram();
}
