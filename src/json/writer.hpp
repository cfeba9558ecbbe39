// The exact JSON writer: string escapes, number forms and the two layouts
// (compact for request bodies, two-space indented for files).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace json {

// Appends `s` as a JSON string: \" \\ \b \f \n \r \t, \u00xx (lower-case hex) for
// other controls, \u003c \u003e \u0026 \u2028 \u2029, and \ufffd for every byte
// that is not part of valid UTF-8.
void appendString(std::string& out, std::string_view s);

// Shortest round-trip form in the ECMAScript notation: plain decimal for zero
// and magnitudes in [1e-6, 1e21), otherwise d.ddde±x.
void appendNumber(std::string& out, double v);

void appendInt(std::string& out, int64_t v);

// The shortest round-trip decimal digits of a finite, non-zero `v`:
// v = ±0.d1d2...dk x 10^(exp10+1), that is d1.d2...dk x 10^exp10.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exp10 = 0;
};
Decimal shortestDecimal(double v);

class Writer {
 public:
  explicit Writer(bool indent) : indent_(indent) {}

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  void key(std::string_view k);
  void string(std::string_view s);
  void integer(int64_t v);
  void number(double v);
  void boolean(bool v);
  void null();
  // An already encoded JSON value, copied verbatim.
  void raw(std::string_view json);

  std::string& out() { return out_; }
  std::string take() { return std::move(out_); }

  // Hands the text written so far to `sink` whenever a container closes and at
  // least `chunk` bytes are pending, so a large document never sits in memory
  // whole. Call flush() after the last value.
  void setSink(std::function<void(std::string_view)> sink, size_t chunk) {
    sink_ = std::move(sink);
    chunk_ = chunk;
  }
  void flush();

 private:
  void beforeValue();
  void newline();
  void open(char c);
  void close(char c);

  bool indent_;
  bool afterKey_ = false;
  std::vector<int64_t> counts_;  // members or elements written per open container
  std::string out_;
  std::function<void(std::string_view)> sink_;
  size_t chunk_ = 0;
};

}  // namespace json
