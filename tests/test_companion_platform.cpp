// What the platform layer tells the companion about the names users give it, on either system:
// where an output goes, what an input holds, and why a file cannot be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.hpp"
#include "support/test_support.hpp"

namespace tomarigi::test {
namespace {

namespace fs = std::filesystem;
using platform::OutputPlace;

// Checks how the platform layer sorts names into files, folders and streams, and how it reads
// inputs. Each test builds its own scratch folder, turns paths into UTF-16 names with forward
// slashes, and passes them to the platform calls. An output name is first placed, and the path
// that comes back is what a stream is then opened on. Inputs are read in one call that fills
// either the bytes or an error.
std::u16string Name(const fs::path& path) { return path.generic_u16string(); }

#ifdef _WIN32
constexpr char16_t kNullDevice[] = u"NUL";
#else
constexpr char16_t kNullDevice[] = u"/dev/null";
#endif

TEST(CompanionPlatform, EachKindOfOutputNameGoesWhereItShould) {
  ScratchDir dir;
  const fs::path file = dir.Path() / "file.txt";
  WriteBytes(file, "old");
  const fs::path missing = dir.Path() / "missing.txt";

  EXPECT_EQ(platform::PlaceOfOutput(Name(file)).kind, OutputPlace::Kind::kFile);
  EXPECT_EQ(platform::PlaceOfOutput(Name(file)).path, Name(file));
  EXPECT_EQ(platform::PlaceOfOutput(Name(missing)).kind, OutputPlace::Kind::kFile);
  EXPECT_EQ(platform::PlaceOfOutput(Name(missing)).path, Name(missing));
  EXPECT_EQ(platform::PlaceOfOutput(Name(dir.Path())).kind, OutputPlace::Kind::kFolder);
  const OutputPlace device = platform::PlaceOfOutput(kNullDevice);
  EXPECT_EQ(device.kind, OutputPlace::Kind::kStream);

  // Opens the path that the placing gave back, not the original name, so the two calls are tested
  // together.
  platform::OutputStream stream(device.path);
  ASSERT_TRUE(stream.IsOpen()) << std::string(stream.Error().message.begin(),
                                              stream.Error().message.end());
  EXPECT_TRUE(stream.Write("answer"));
  EXPECT_TRUE(stream.Close());
  // Placing a name must only look: the missing file has not been created and the old one has not
  // been emptied.
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(ReadBytes(file), "old");
}

#ifndef _WIN32
TEST(CompanionPlatform, ALinkLeadsToTheFileItNamesAndAKernelLinkIsWrittenThrough) {
  ScratchDir dir;
  WriteBytes(dir.Path() / "file.txt", "old");
  fs::create_directory(dir.Path() / "sub");
  // The target is relative to the link's own folder: link leads to sub/up, and ../file.txt counted
  // from sub is file.txt in the scratch folder. Counted from anywhere else it would miss the file.
  fs::create_symlink("../file.txt", dir.Path() / "sub" / "up");
  fs::create_symlink("sub/up", dir.Path() / "link");
  fs::create_symlink("nowhere.txt", dir.Path() / "dangling");
  const OutputPlace place = platform::PlaceOfOutput(Name(dir.Path() / "link"));
  EXPECT_EQ(place.kind, OutputPlace::Kind::kFile);
  // Both sides are made canonical, so a different spelling of the same file still compares equal.
  EXPECT_EQ(fs::canonical(fs::path(place.path)), fs::canonical(dir.Path() / "file.txt"));
  const OutputPlace dangling = platform::PlaceOfOutput(Name(dir.Path() / "dangling"));
  EXPECT_EQ(dangling.kind, OutputPlace::Kind::kFile);
  // Compared without canonical, which fails on a target that does not exist.
  EXPECT_EQ(fs::path(dangling.path), dir.Path() / "nowhere.txt");
  EXPECT_EQ(platform::PlaceOfOutput(u"/dev/stdout").kind, OutputPlace::Kind::kStream);
  // A link to itself has no final target, so following links has to end and give a stream.
  fs::create_symlink("loop", dir.Path() / "loop");
  EXPECT_EQ(platform::PlaceOfOutput(Name(dir.Path() / "loop")).kind, OutputPlace::Kind::kStream);
}
#endif

TEST(CompanionPlatform, InputsAreReadWholeOrTellWhyNot) {
  ScratchDir dir;
  const fs::path file = dir.Path() / "in.txt";
  // 21 bytes of records and 3 << 20 = 3145728 of filler. The comparison below also fails if a CR
  // LF is translated.
  const std::string bytes = std::string("hp1 50 1\r\n0 0 100 0\r\n") + std::string(3 << 20, 'x');
  WriteBytes(file, bytes);
  platform::WholeInput input;
  platform::SystemError error;
  ASSERT_TRUE(platform::ReadEverything(Name(file), input, error));
  EXPECT_EQ(input.bytes, bytes);
  EXPECT_TRUE(input.regular);
  EXPECT_TRUE(input.identity.known);
  EXPECT_EQ(input.identity, platform::IdentityOf(Name(file)));

  platform::WholeInput none;
  EXPECT_FALSE(platform::ReadEverything(Name(dir.Path() / "missing.txt"), none, error));
  EXPECT_EQ(error.kind, platform::SystemError::Kind::kMissing);
  EXPECT_FALSE(error.message.empty());
  // The same error object is used again, so this failure must replace the kind left by the missing
  // file.
  EXPECT_FALSE(platform::ReadEverything(Name(dir.Path()), none, error));
  EXPECT_EQ(error.kind, platform::SystemError::Kind::kIsFolder);

  platform::WholeInput device;
  // An empty result is still a success here.
  ASSERT_TRUE(platform::ReadEverything(kNullDevice, device, error));
  EXPECT_EQ(device.bytes, "");
  EXPECT_FALSE(device.regular);
}

}  // namespace
}  // namespace tomarigi::test
