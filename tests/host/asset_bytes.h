// The bytes of one of the program's asset files, read from the source tree
// (empty when the file is not there).
#pragma once
#include <fstream>
#include <iterator>
#include <string>

namespace test_support {

inline std::string assetBytes(const std::string& name) {
    std::ifstream in(std::string(QV_SOURCE_DIR) + "/assets/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace test_support
