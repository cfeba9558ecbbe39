// Temporary folders and whole-file helpers; these build for Windows as well.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/run.hpp"

namespace support {

TempDir::TempDir() {
  const auto base = std::filesystem::temp_directory_path();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // The name takes 14 characters of prefix, 8 digits and the final zero, 23 of the 32 bytes.
    std::snprintf(name, sizeof name, "tarnwick-test-%08x", unsigned(random()));
    std::error_code ec;
    auto dir = base / name;
    // False without an error means that a folder of this name already exists, so the loop draws
    // another name. A real error, such as a missing parent, throws below instead of using up the
    // attempts.
    if (std::filesystem::create_directory(dir, ec)) {
      std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
      path_ = dir.string();
      return;
    }
    if (ec) throw std::runtime_error("create " + dir.string() + ": " + ec.message());
  }
  throw std::runtime_error("no free temporary folder name");
}

TempDir::~TempDir() {
  std::error_code ec;
  // A test may have taken rights away from its folder; without them the removal could fail. Errors
  // go to `ec`, so the destructor does not throw for them.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened gives an empty string, just like an empty file; use exists() to
// tell them apart.
std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void writeFile(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << data;
}

bool exists(const std::string& path) {
  return std::filesystem::exists(path);
}

// Gives the permission bits alone, so a regular file's 0100644 becomes 0644, or -1 when stat
// fails.
int mode(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return -1;
  return int(st.st_mode & 0777);
}

// Bare names in sorted order, without "." and ".."; a folder that cannot be opened throws.
std::set<std::string> listDir(const std::string& path) {
  std::set<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(path))
    out.insert(e.path().filename().string());
  return out;
}

// Empty when the folder is not there, which callers must check before building a path from it.
std::string corpusDir() {
  std::string dir = std::string(SOURCE_DIR) + "/../shared/corpus";
  return std::filesystem::is_directory(dir) ? dir : "";
}

}  // namespace support
