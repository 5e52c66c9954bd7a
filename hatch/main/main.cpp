/*
 * Prepares the platform, streams first and arguments second, then returns RunProgram's result as
 * the exit code.
 */
#include "hatch/exit_codes.h"
#include "hatch/program.h"
#include "platform/services.h"
#include "platform/standard_streams.h"

int main(int argc, char** argv) {
  if (!platform::SecureStandardStreams()) return hatch::kExitNotDone;
  platform::SetHostArguments(argc, argv);
  return hatch::RunProgram();
}
