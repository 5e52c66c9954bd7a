/*
 * The engine is constructed on the first call, and each later call returns the same object.
 */
#include "isam/program_engine.h"

namespace isam {

Engine& ProgramEngine() {
  static Engine engine;
  return engine;
}

}  // namespace isam
