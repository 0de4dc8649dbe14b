// Failures of JPEG coding: every libjpeg fatal error becomes EJpegError carrying the
// library's message code, with the text "JPEG error #<code>" and, when decoding, what is
// wrong with the file on the next line.
#pragma once

#include <stdexcept>
#include <string>

namespace kelvra {

// Our own code for a header that could not be read (not one of libjpeg's).
inline constexpr int kJpegErrNoHeader = 666;
// libjpeg's JERR_NO_QUANT_TABLE in the 6.2 numbering; with kJpegErrNoHeader the codes
// after which opening drops the object and decodes again at full size.
inline constexpr int kJpegErrNoQuantTable = 52;

class EJpegError : public std::runtime_error {
 public:
  explicit EJpegError(int code, const std::string& reason = {});
  int Code() const { return code_; }

 private:
  int code_;
};

// Thrown by a progress callback to end decoding quietly.
class EJpegAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "JPEG decoding aborted"; }
};

// The message code of the last libjpeg error in this process; 0 after a successful load.
int LastJpegError();
void SetLastJpegError(int code);

}  // namespace kelvra
