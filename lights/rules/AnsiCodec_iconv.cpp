// Linux side of the code-page conversions: iconv, and the code page chosen
// from the locale as Windows would choose it.
#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "lights/rules/AnsiCodec.h"
#include "lights/rules/AnsiCodecPlatform.h"

namespace ansi::platform {
namespace {

// iconv's name of a code page: "CP936".
std::string IconvName(int code_page) { return "CP" + std::to_string(code_page); }

// An open iconv conversion, closed on scope exit.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

int SystemCodePage() { return CodePageForLocale(SystemLocaleName()); }

struct Encoder::State {
  explicit State(int code_page) : cd(IconvName(code_page), "UTF-8") {}
  Converter cd;
};

Encoder::Encoder(int code_page) : state_(std::make_unique<State>(code_page)) {}
Encoder::~Encoder() = default;

std::string Encoder::One(std::string_view ch) const {
  if (!state_->cd.ok() || ch.size() > 4) return {};
  const iconv_t cd = state_->cd.get();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // initial state
  char in_buf[4];
  std::copy(ch.begin(), ch.end(), in_buf);
  char out_buf[16];
  char* in = in_buf;
  std::size_t in_left = ch.size();
  char* out = out_buf;
  std::size_t out_left = sizeof out_buf;
  if (iconv(cd, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) || in_left != 0)
    return {};
  // A stateful code page may hold output back until it is flushed.
  if (iconv(cd, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) return {};
  return std::string(out_buf, static_cast<std::size_t>(out - out_buf));
}

std::string Decode(std::string_view bytes, int code_page) {
  Converter cd("UTF-8", IconvName(code_page));
  std::string out;
  if (!cd.ok()) {
    for (char c : bytes) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
    return out;
  }
  std::string in_copy(bytes);
  char* in = in_copy.data();
  std::size_t in_left = in_copy.size();
  char buf[256];
  while (true) {
    char* o = buf;
    std::size_t o_left = sizeof buf;
    const std::size_t r = in_left == 0 ? iconv(cd.get(), nullptr, nullptr, &o, &o_left)
                                       : iconv(cd.get(), &in, &in_left, &o, &o_left);
    out.append(buf, static_cast<std::size_t>(o - buf));
    if (r != static_cast<std::size_t>(-1)) {
      if (in_left == 0 && o == buf) break;  // flushed and nothing more
      continue;
    }
    if (errno == E2BIG) continue;
    // A flush that fails leaves nothing to skip: what it gave is kept.
    if (in_left == 0) break;
    // EILSEQ or EINVAL: the byte here is not a character of this code page.
    // What a stateful code page still holds comes before it.
    o = buf;
    o_left = sizeof buf;
    iconv(cd.get(), nullptr, nullptr, &o, &o_left);
    out.append(buf, static_cast<std::size_t>(o - buf));
    out += '?';
    ++in;
    --in_left;
  }
  return out;
}

}  // namespace ansi::platform
