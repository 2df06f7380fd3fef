// Files for the command-line tests: a temporary folder, and pixels read
// with OpenImageIO directly, so that row order mistakes cannot cancel out.
#pragma once

#include <stdlib.h>

#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ostrel {
namespace cli {
namespace testing {

class TempDir {
 public:
  TempDir() {
    char name[] = "/tmp/ostrel-cli-XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& file) const { return path_ + "/" + file; }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

// Pixels as a file holds them: row 0 is the top row.
inline std::vector<float> readTopDown(const std::string& path, int* w, int* h, int* n) {
  auto in = OIIO::ImageInput::open(path);
  EXPECT_TRUE(in) << path;
  if (!in) return {};
  *w = in->spec().width;
  *h = in->spec().height;
  *n = in->spec().nchannels;
  std::vector<float> px(static_cast<size_t>(*w * *h * *n));
  in->read_image(0, 0, 0, *n, OIIO::TypeDesc::FLOAT, px.data());
  return px;
}

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace testing
}  // namespace cli
}  // namespace ostrel
