// Test helper: builds object files record by record (translator header, comments, dependency
// entries, end marker) and packs file times the way the object-file check compares them.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace objwriter {

constexpr int THEADR = 0x80;
constexpr int COMENT = 0x88;
constexpr int DEPCLASS = 0xe9;

// Two little-endian bytes.
inline std::string word(unsigned w) {
  return std::string{static_cast<char>(w & 0xff), static_cast<char>(w >> 8 & 0xff)};
}

// A record with the given length field, whatever the contents really hold: for damaged files.
inline std::string rawrecord(int type, unsigned length, const std::string& contents) {
  return static_cast<char>(type) + word(length) + contents;
}

// A well-formed record: type, length (contents plus checksum), contents, and a checksum that
// brings the byte sum of the record to zero.
inline std::string record(int type, const std::string& contents) {
  std::string r = rawrecord(type, contents.size() + 1, contents);
  unsigned sum = 0;
  for (unsigned char c : r) sum += c;
  return r + static_cast<char>(-sum & 0xff);
}

// The translator header that opens every object file: the module's name with its length.
inline std::string header(const std::string& module = "main.c") {
  return record(THEADR, static_cast<char>(module.size()) + module);
}

// A comment record of any class.
inline std::string comment(int cls, const std::string& text, int flags = 0) {
  return record(COMENT, std::string{static_cast<char>(flags), static_cast<char>(cls)} + text);
}

// A dependency entry for name with its packed timestamp (date word high, time word low).
inline std::string depend(uint32_t stamp, const std::string& name) {
  return comment(DEPCLASS,
                 word(stamp & 0xffff) + word(stamp >> 16) + static_cast<char>(name.size()) + name);
}

// The comment that ends the dependency entries.
inline std::string endmarker() {
  return comment(DEPCLASS, "");
}

// The broken-down local and universal forms of a time, on either host.
inline void localform(std::time_t t, std::tm* tm) {
#ifdef _WIN32
  localtime_s(tm, &t);
#else
  localtime_r(&t, tm);
#endif
}
inline void universalform(std::time_t t, std::tm* tm) {
#ifdef _WIN32
  gmtime_s(tm, &t);
#else
  gmtime_r(&t, tm);
#endif
}

// Packs a broken-down time, clamped to the range the packing can hold.
inline uint32_t packed(const std::tm& tm) {
  int year = tm.tm_year + 1900;
  if (year < 1980) return 1u << 21 | 1u << 16;
  if (year > 2107) return 127u << 25 | 12u << 21 | 31u << 16 | 23u << 11 | 59u << 5 | 29u;
  uint32_t date = (year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday;
  uint32_t time = tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2;
  return date << 16 | time;
}

// The packed timestamp of a file with the given modification time, in local time as the file
// system keeps it (and a compiler records it).
inline uint32_t dostime(std::time_t t) {
  std::tm tm;
  localform(t, &tm);
  return packed(tm);
}

// The same time as the make packs it: local standard time, without the summer-time shift.
inline uint32_t standardtime(std::time_t t) {
  tzset();
  std::tm tm;
  localform(t, &tm);
  if (tm.tm_isdst > 0) {
    std::time_t standard = t - timezone;
    universalform(standard, &tm);
  }
  return packed(tm);
}

}  // namespace objwriter
