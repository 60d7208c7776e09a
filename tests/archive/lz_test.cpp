// LZ blocks: hand-written blocks (not made by our encoder) for the decoding
// rules, damaged blocks that must fail without leaving their buffers, and
// encoder round trips.

#include <gtest/gtest.h>

#include <random>

#include "archive/file_layer.h"
#include "tools/dxa/dxa_writer.h"

namespace {

// A block from its decoded size, escape byte and code bytes.
std::vector<uint8_t> Block(uint32_t decodedSize, uint8_t escape, std::vector<uint8_t> codes) {
  std::vector<uint8_t> b(9 + codes.size());
  StoreLe32(b.data(), decodedSize);
  StoreLe32(b.data() + 4, uint32_t(b.size()));
  b[8] = escape;
  std::copy(codes.begin(), codes.end(), b.begin() + 9);
  return b;
}

std::string Decode(const std::vector<uint8_t>& block) {
  uint32_t size = LoadLe32(block.data());
  std::vector<uint8_t> out(size);
  int64_t r = DecodeArchiveBlockChecked(block.data(), block.size(), out.data(), out.size());
  EXPECT_EQ(r, int64_t(size));
  return std::string(out.begin(), out.end());
}

}  // namespace

TEST(ArchiveLz, HandWrittenBlocksDecodeByTheRules) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    std::string expected;
  };
  const Case cases[] = {
      {"literals, the escape doubled", Block(5, 0x40, {'a', 0x40, 0x40, 'b', 'c', 'd'}), "a@bcd"},
      {"distance 1, length 10", Block(11, 0xFF, {'z', 0xFF, 0x30, 0x00}), std::string(11, 'z')},
      {"distance 3, length 8 repeats the pattern", Block(11, 0xFF, {'a', 'b', 'c', 0xFF, 0x20, 0x02}),
       "abcabcabcab"},
      // Escape 0x20: code 0x21 is C' 0x20 (length value 4, one distance byte): 8 bytes.
      {"code above the escape counts one less", Block(9, 0x20, {'q', 0x20, 0x21, 0x00}), std::string(9, 'q')},
      // Code 0x0D: length value 1, an extra length byte 2 (1 + 2*32 + 4 = 69), two distance bytes.
      {"extra length byte and two distance bytes", Block(70, 0x20, {'r', 0x20, 0x0D, 0x02, 0x00, 0x00}),
       std::string(70, 'r')},
      {"escape literal inside a reference's reach", Block(6, 0x01, {0x01, 0x01, 'x', 0x01, 0x00, 0x01}),
       std::string("\x01x\x01x\x01x", 6)},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.block), c.expected) << c.what;
}

TEST(ArchiveLz, NullOutputGivesTheSizeOnly) {
  std::vector<uint8_t> b = Block(1234, 0xFF, {'a'});
  EXPECT_EQ(DecodeArchiveBlock(b.data(), nullptr), 1234);
  EXPECT_EQ(DecodeArchiveBlockChecked(b.data(), b.size(), nullptr, 0), 1234);
}

TEST(ArchiveLz, LongestAndFarthestReferences) {
  // Length value 8191: code bits 3-7 = 31 with the extra byte 255, one distance byte 0.
  std::vector<uint8_t> longest = Block(1 + 8195, 0xFF, {'L', 0xFF, 0xFC, 0xFF, 0x00});
  EXPECT_EQ(Decode(longest), std::string(8196, 'L'));

  // Three distance bytes 0xFFFFFF reach 16,777,216 bytes back; literal runs
  // fill the gap (written as references of distance 1 to keep the block small).
  const size_t far = 16777216;
  std::vector<uint8_t> codes = {'F', 'g'};
  size_t produced = 2;
  while (produced < far) {
    size_t len = std::min<size_t>(8195, far - produced);
    if (len < 4) {
      codes.push_back('g');
      produced += 1;
      continue;
    }
    uint32_t v = uint32_t(len - 4);
    codes.insert(codes.end(), {0xFF, uint8_t(((v & 31) << 3) | 4), uint8_t(v >> 5), 0x00});
    produced += len;
  }
  // Now 'F' is exactly 16,777,216 bytes back: copy 4 bytes from there.
  codes.insert(codes.end(), {0xFF, 0x02, 0xFF, 0xFF, 0xFF});
  std::vector<uint8_t> b = Block(uint32_t(far + 4), 0xFF, codes);
  std::vector<uint8_t> out(far + 4);
  ASSERT_EQ(DecodeArchiveBlockChecked(b.data(), b.size(), out.data(), out.size()), int64_t(far + 4));
  EXPECT_EQ(out[far], 'F');
  EXPECT_EQ(out[far + 1], 'g');
  EXPECT_EQ(out[far + 3], 'g');
}

TEST(ArchiveLz, DamagedBlocksFailInsideTheirBuffers) {
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    size_t outBytes;
  };
  std::vector<uint8_t> shortHead = {5, 0, 0, 0, 9, 0, 0};
  std::vector<uint8_t> bigBlockSize = Block(3, 0xFF, {'a', 'b', 'c'});
  StoreLe32(bigBlockSize.data() + 4, 100);
  std::vector<uint8_t> tinyBlockSize = Block(3, 0xFF, {'a', 'b', 'c'});
  StoreLe32(tinyBlockSize.data() + 4, 3);
  const Case cases[] = {
      {"head cut short", shortHead, 16},
      {"block size past the bytes given", bigBlockSize, 16},
      {"block size below its head", tinyBlockSize, 16},
      {"escape as the last code byte", Block(2, 0xFF, {'a', 0xFF}), 16},
      {"reference cut before its distance", Block(12, 0xFF, {'a', 0xFF, 0x04, 0x01}), 16},
      {"reference before the output start", Block(8, 0xFF, {'a', 0xFF, 0x20, 0x05}), 16},
      {"reference past the decoded size", Block(6, 0xFF, {'a', 0xFF, 0x30, 0x00}), 16},
      {"literals past the decoded size", Block(2, 0xFF, {'a', 'b', 'c'}), 16},
      {"distance field 3", Block(8, 0xFF, {'a', 0xFF, 0x03, 0, 0, 0, 0}), 16},
      {"output shorter than the head says", Block(10, 0xFF, {'a', 'b'}), 16},
      {"decoded size above the buffer", Block(10, 0xFF, {'a'}), 4},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out(c.outBytes, 0xEE);
    EXPECT_EQ(DecodeArchiveBlockChecked(c.block.data(), c.block.size(), out.data(), out.size()), -1) << c.what;
  }
}

TEST(ArchiveLz, EncoderRoundTrips) {
  std::mt19937 rng(7);
  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back({});
  inputs.push_back({0x42});
  std::vector<uint8_t> allValues;  // every byte value alike: the escape is frequent
  for (int r = 0; r < 64; ++r)
    for (int v = 0; v < 256; ++v) allValues.push_back(uint8_t(v));
  std::shuffle(allValues.begin(), allValues.end(), rng);
  inputs.push_back(allValues);
  std::vector<uint8_t> runs;
  for (int i = 0; i < 200000; ++i) runs.push_back(uint8_t((i / 5000) % 3));
  inputs.push_back(runs);
  std::vector<uint8_t> noise(70000);
  for (auto& b : noise) b = uint8_t(rng());
  inputs.push_back(noise);
  std::vector<uint8_t> repeatedNoise(noise.begin(), noise.begin() + 3000);
  for (int i = 0; i < 30; ++i) repeatedNoise.insert(repeatedNoise.end(), noise.begin(), noise.begin() + 3000);
  inputs.push_back(repeatedNoise);

  for (const auto& in : inputs) {
    std::vector<uint8_t> block = EncodeArchiveLzBlock(in.data(), in.size());
    std::vector<uint8_t> out(in.size());
    ASSERT_EQ(DecodeArchiveBlockChecked(block.data(), block.size(), out.data(), out.size()), int64_t(in.size()));
    EXPECT_EQ(out, in) << "input of " << in.size() << " bytes";
  }
  // Repetitive data must actually shrink.
  EXPECT_LT(EncodeArchiveLzBlock(runs.data(), runs.size()).size(), runs.size() / 50);
  EXPECT_LT(EncodeArchiveLzBlock(repeatedNoise.data(), repeatedNoise.size()).size(), repeatedNoise.size() / 5);
}
