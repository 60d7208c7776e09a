// A golden picture of the four-seat table mid-hand, drawn with the generated
// stand-in assets: a seeded watch-mode match stopped once twenty tiles are
// discarded and a meld stands, so every edge's hand, river and meld drawer,
// the dead wall, the wall remainder and the panel appear. Stored at half
// size; compared with a tolerance. HZ_UPDATE_GOLDEN=1 rewrites it.
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "four_seat_fixture.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "support/headless.h"

namespace {

constexpr int kW = 400;
constexpr int kH = 300;

// The back screen at half size, 8-bit RGB, each pixel the mean of a 2 x 2 block.
std::vector<uint8_t> HalfSizeScreen() {
  const uint16_t* px = GetBackScreenPixels();
  std::vector<uint8_t> out(kW * kH * 3);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      int sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const uint16_t v = px[(2 * y + dy) * 800 + 2 * x + dx];
          sum[0] += ((v >> 11) & 31) * 255 / 31;
          sum[1] += ((v >> 5) & 63) * 255 / 63;
          sum[2] += (v & 31) * 255 / 31;
        }
      }
      for (int c = 0; c < 3; ++c) out[(y * kW + x) * 3 + c] = static_cast<uint8_t>(sum[c] / 4);
    }
  }
  return out;
}

bool ReadPng(const std::string& path, std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  if (image.width != kW || image.height != kH) {
    png_image_free(&image);
    return false;
  }
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
}

bool WritePng(const std::string& path, const std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kW;
  image.height = kH;
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

int32_t AllMelds() {
  int32_t n = 0;
  for (int s = 1; s <= 4; ++s) n += gMeldCount.Read(MeldCountCopy::FOUR_SEAT_TABLE)[s];
  return n;
}

}  // namespace

// Pixels whose channels differ by more than 24 levels; at most 0.5 % may.
TEST_F(MatchTest, FourSeatTableMidHandMatchesItsGoldenPicture) {
  SetUpFourSeatMatch(3, true);
  bool reached = false;
  for (int step = 0; step < 20000 && !reached; ++step) {
    StepFourSeat();
    reached = MatchSubState == MATCH_PLAY_FOUR_SEAT && gDiscardCount.Read(DiscardCountCopy::FOUR_SEAT_TABLE) >= 20 &&
              AllMelds() >= 1 && gTurnPhase.Read(TurnPhaseCopy::FOUR_SEAT_TURN) == TURN_DRAW_NEXT;
  }
  ASSERT_TRUE(reached);
  ClearDrawTarget();
  DrawFourSeatTable();
  const std::vector<uint8_t> shot = HalfSizeScreen();
  headless::DumpScreen("four_seat_golden_mid_hand");
  const std::string golden = std::string(HZ_SOURCE_DIR) + "/tests/match_four/golden/mid_hand.png";
  const char* update = std::getenv("HZ_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    ASSERT_TRUE(WritePng(golden, shot));
    return;
  }
  std::vector<uint8_t> want;
  ASSERT_TRUE(ReadPng(golden, want)) << golden << " (HZ_UPDATE_GOLDEN=1 writes it)";
  int differing = 0;
  for (int i = 0; i < kW * kH; ++i) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(shot[i * 3 + c]) - int(want[i * 3 + c])) > 24) {
        ++differing;
        break;
      }
    }
  }
  EXPECT_LE(differing, kW * kH / 200) << differing << " pixels differ from " << golden;
}
