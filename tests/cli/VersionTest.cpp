// --version: the program's name and the project's version, nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

namespace {

TEST(Version, SoloLaVersion) {
  // Double quotes: the same for sh and for cmd.exe.
  const std::string orden = std::string("\"") + VELORINA_EXPORT + "\" --version";
  std::unique_ptr<FILE, int (*)(FILE*)> tubo(::popen(orden.c_str(), "r"), ::pclose);
  ASSERT_NE(tubo, nullptr);
  std::string salida;
  char buf[256];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, tubo.get())) > 0;) salida.append(buf, n);
  EXPECT_EQ(::pclose(tubo.release()), 0);
  EXPECT_TRUE(std::regex_match(salida, std::regex("velorina-export [0-9]+(\\.[0-9]+)+\n"))) << salida;
}

}  // namespace
