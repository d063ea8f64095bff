/*
 * Checks JSONBuffer's growth rule and that appending keeps every byte in order across several
 * growths. GrownSize is tested on its own as a function of the current and needed size. The second
 * test fills a real buffer until it grows to 3 MiB, then replaces its content with Assign.
 */
#include <gtest/gtest.h>

#include "JSONBuffer.h"

namespace kx {
namespace {

constexpr std::size_t KiB = 1024, MiB = 1024 * KiB;

// 64 KiB to start, doubling up to 1 MiB, then 1 MiB steps; always at least
// one step.
TEST(JSONBuffer, GrowthSteps) {
  struct Case {
    std::size_t current, needed, grown;
  };
  // Traced: 64 KiB needing 300 KiB doubles to 128, 256 and then 512 KiB. Needing 5 MiB + 1 doubles
  // to 1 MiB, then steps to 6 MiB. A need of 0 still grows one step.
  const Case cases[] = {
      {64 * KiB, 64 * KiB + 1, 128 * KiB},
      {64 * KiB, 0, 128 * KiB},
      {64 * KiB, 300 * KiB, 512 * KiB},
      {512 * KiB, 1 * MiB, 1 * MiB},
      {1 * MiB, 1 * MiB + 1, 2 * MiB},
      {2 * MiB, 2 * MiB + 1, 3 * MiB},
      {64 * KiB, 5 * MiB + 1, 6 * MiB},
      {0, 1, 128 * KiB},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JSONBuffer::GrownSize(c.current, c.needed), c.grown) << c.current << " -> " << c.needed;
}

TEST(JSONBuffer, KeepsDataWhileGrowing) {
  JSONBuffer buffer;
  EXPECT_EQ(buffer.Size(), 64 * KiB);
  std::string expected;
  // The loop ends on the first append that makes the block grow to 3 MiB, so several growths
  // happen while data is in it.
  for (int i = 0; buffer.Size() < 3 * MiB; ++i) {
    const std::string piece = std::to_string(i) + ",";
    buffer.Append(piece);
    expected += piece;
  }
  buffer.AppendRepeated(' ', 3);
  buffer.Append('x');
  expected += "   x";
  EXPECT_EQ(std::string_view(buffer.Data(), buffer.Length()), expected);
  EXPECT_EQ(buffer.Size(), 3 * MiB);

  buffer.Assign("ab", 2);
  EXPECT_EQ(std::string_view(buffer.Data(), buffer.Length()), "ab");
  EXPECT_EQ(buffer.Size(), 3 * MiB) << "the block only grows";
}

}  // namespace
}  // namespace kx
