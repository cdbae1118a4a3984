// The command's file queries, over the platform layer.
#include <gtest/gtest.h>

#include <string>

#include "platform/queries.hpp"
#include "support/test_support.hpp"

namespace tomarigi {
namespace {

using test::U;

TEST(FileHelpers, FileFoundAndRemoveFile) {
  test::ScratchDir dir;
  const auto file = dir.Path() / "a.txt";
  test::WriteBytes(file, "x");
  const std::u16string name = U(file.string());
  EXPECT_TRUE(FileFound(name));
  EXPECT_FALSE(FileFound(U(dir.Path().string())));  // a directory is not a file
  EXPECT_FALSE(FileFound(u""));
  EXPECT_FALSE(RemoveFile(u""));
  EXPECT_TRUE(RemoveFile(name));
  EXPECT_FALSE(FileFound(name));
  EXPECT_FALSE(RemoveFile(name));  // already gone
}

}  // namespace
}  // namespace tomarigi
