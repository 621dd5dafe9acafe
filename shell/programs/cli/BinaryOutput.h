// Standard output for raw bytes. Windows starts it in text mode, which would
// turn each 0x0A into 0D 0A; Linux makes no difference.
#pragma once

#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace cli {

inline void SetStdoutBinary() {
  std::fflush(stdout);
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

}  // namespace cli
