// The short text naming the step under way, added to reports of unexpected
// errors; and the error type that marks a failure to decode a picture.
#pragma once

#include <stdexcept>
#include <string>

namespace kelvra {

void SetOperationContext(std::string text);
const std::string& OperationContext();

// Opening wraps reader failures in this type, so the application's handler
// can tell a picture that would not decode from a failed save or encode.
class EPictureDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace kelvra
