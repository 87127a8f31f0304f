#pragma once

#include "python_api.hpp"

namespace vazazade {

// Lets other Python threads run while it lives: the code in its scope must
// not touch a Python object. The interpreter is taken back when the scope
// ends, also while a C++ exception unwinds through it, so that the handlers
// of call_guarded run holding it.
class GilReleased {
 public:
  GilReleased() : state_(PyEval_SaveThread()) {}
  GilReleased(const GilReleased&) = delete;
  GilReleased& operator=(const GilReleased&) = delete;
  ~GilReleased() { PyEval_RestoreThread(state_); }

 private:
  PyThreadState* state_;
};

}  // namespace vazazade
