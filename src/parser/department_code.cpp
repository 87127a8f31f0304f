/*
 * Holds the throwing path of the inline constructor, which rejects codes over four bytes.
 */
#include "parser/department_code.hpp"

#include "base/internal_fault.hpp"

namespace zavuro {

void DepartmentCode::fail_too_long(std::string_view code) {
  throw InternalFault("a department code has at most 4 bytes, got \"" + std::string(code) + "\"");
}

}  // namespace zavuro
