// The stored zip archive, read back by the standard tools (Python's zipfile,
// and unzip -t where it is installed).
#include "demo/zip_archive.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::vector<std::uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

bool have(const char* command) { return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

TEST(ZipArchive, Crc32OfTheStandardCheckStrings) {
  EXPECT_EQ(demo::crc32(bytes_of("123456789")), 0xCBF43926u);
  EXPECT_EQ(demo::crc32(bytes_of("")), 0u);
  // In pieces as in one go.
  EXPECT_EQ(demo::crc32(bytes_of("6789"), demo::crc32(bytes_of("12345"))), 0xCBF43926u);
}

TEST(ZipArchive, ThePythonZipfileAndUnzipReadBackEveryFile) {
  if (!have("python3")) GTEST_SKIP() << "no python3 to read the archive";
  const fs::path dir = fs::temp_directory_path() / ("zip_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(dir);
  // A binary file with every byte value, an empty one, a UTF-8 name.
  std::string all;
  for (int i = 0; i < 256 * 40; ++i) all += static_cast<char>(i % 256);
  const std::vector<std::pair<std::string, std::string>> files{
      {"dipoles-1.csv", "time,kinetic1\n0.0001,3\n"}, {"empty.png", ""}, {"диполи-slide.png", all}};
  std::vector<fs::path> paths;
  for (const auto& [name, content] : files) {
    paths.push_back(dir / fs::u8path(name));
    std::ofstream(paths.back(), std::ios::binary) << content;
  }
  const fs::path archive = dir / "save.zip";
  demo::zip_files(archive, paths);

  // zipfile: the names in order, testzip() (every CRC) clean, the contents equal.
  const fs::path script = dir / "check.py";
  std::ofstream(script) << "import sys, zipfile\n"
                           "z = zipfile.ZipFile(sys.argv[1])\n"
                           "assert z.testzip() is None\n"
                           "print('|'.join(i.filename for i in z.infolist()))\n"
                           "for i in z.infolist():\n"
                           "    assert i.compress_type == zipfile.ZIP_STORED\n"
                           "    sys.stdout.write('%d %d\\n' % (i.file_size, sum(z.read(i))))\n";
  const fs::path out = dir / "out.txt";
  ASSERT_EQ(std::system(("python3 '" + script.string() + "' '" + archive.string() + "' > '" + out.string() + "'").c_str()), 0);
  std::ifstream in(out);
  std::string names;
  std::getline(in, names);
  EXPECT_EQ(names, "dipoles-1.csv|empty.png|диполи-slide.png");
  for (const auto& [name, content] : files) {
    std::size_t size = 0, sum = 0;
    in >> size >> sum;
    std::size_t expected = 0;
    for (const char c : content) expected += static_cast<unsigned char>(c);
    EXPECT_EQ(size, content.size()) << name;
    EXPECT_EQ(sum, expected) << name;
  }
  if (have("unzip")) {
    EXPECT_EQ(std::system(("unzip -tq '" + archive.string() + "' >/dev/null").c_str()), 0);
  }
  fs::remove_all(dir);
}

TEST(ZipArchive, AMissingFileFailsAndBeyondTheLimitsIsRefused) {
  EXPECT_THROW(demo::zip_files(fs::temp_directory_path() / "never.zip", {"/no/such/file"}), std::ios_base::failure);
  std::vector<demo::ZipEntry> many(70000);
  std::ostringstream sink;
  EXPECT_THROW(demo::write_zip(sink, many, 0), std::length_error);
}
