// Golden pictures of the two-seat table, drawn with the generated stand-in
// assets: the opening deal, a hand in progress with melds and a riichi, and a
// late hand with long rivers. Stored at half size; compared with a tolerance.
// HZ_UPDATE_GOLDEN=1 rewrites them.
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "match/match_state.h"
#include "match/two_seat_play.h"
#include "match_fixture.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/score_digits.h"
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

// Pixels whose channels differ by more than 24 levels; at most 0.5 % may.
void ExpectMatchesGolden(const std::string& name) {
  const std::vector<uint8_t> shot = HalfSizeScreen();
  headless::DumpScreen("match_golden_" + name);
  const std::string golden = std::string(HZ_SOURCE_DIR) + "/tests/match/golden/" + name + ".png";
  const char* update = std::getenv("HZ_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::filesystem::create_directories(std::filesystem::path(golden).parent_path());
    ASSERT_TRUE(WritePng(golden, shot));
    return;
  }
  std::vector<uint8_t> want;
  ASSERT_TRUE(ReadPng(golden, want)) << golden << " (HZ_UPDATE_GOLDEN=1 writes it)";
  int off = 0;
  for (size_t i = 0; i < shot.size(); i += 3) {
    for (int c = 0; c < 3; ++c) {
      if (std::abs(int(shot[i + c]) - int(want[i + c])) > 24) {
        ++off;
        break;
      }
    }
  }
  EXPECT_LE(off, kW * kH / 200) << name << ": " << off << " pixels differ";
}

class GoldenTableTest : public MatchTest {
 protected:
  void Deal() {
    SetUpTwoSeatMatch(11, false);
    ASSERT_GE(StepMatchUntil({MATCH_NEW_HAND_TWO_SEAT}, 20), 0);
    RigTwoSeatHand({1, 2, 3, 5, 6, 7, 11, 13, 15, 21, 24, 27, 31}, {9, 9, 12, 14, 16, 18, 22, 25, 28, 33, 35, 37, 39},
                   {43, 41});
    ASSERT_GE(StepMatchUntil({MATCH_PLAY_TWO_SEAT}, 5), 0);
  }
  void Draw() {
    ClearDrawTarget();
    DrawTwoSeatTable();
  }
  void AddDiscards(int seat, const std::vector<TileCode>& tiles) {
    for (TileCode t : tiles) {
      const int k = ++gTableRivers.twoSeatCount[seat];
      gTableRivers.twoSeat[seat][k] = t;
      gRoundRecord.discardCount[seat] = k;
    }
    BroadcastDiscardCount(gTableRivers.twoSeatCount[1] + gTableRivers.twoSeatCount[2]);
  }
  void Meld(int seat, TileCode a, TileCode b, TileCode c, int called, TileCode fourth = 0) {
    const int meld = gMeldCount.Read(MeldCountCopy::TWO_SEAT_TABLE)[seat] + 1;
    RecordMeld(seat, a, b, c, meld);
    gMelds.calledPosition[seat][meld] = called;
    gMelds.tiles[seat][meld][4] = fourth;
  }
};

}  // namespace

TEST_F(GoldenTableTest, OpeningDeal) {
  Deal();
  Draw();
  ExpectMatchesGolden("opening_deal");
}

TEST_F(GoldenTableTest, MidHandWithMeldsAndRiichi) {
  Deal();
  Meld(1, 5, 6, 7, 1);
  gSeatHands.twoSeat[1] = {1, 2, 3, 11, 13, 15, 21, 24, 27, 31, 0, 0, 0};
  Meld(2, 33, 33, 33, 0);
  AddDiscards(1, {39, 29, 8});
  AddDiscards(2, {17, 4, 26, 55});
  SetSeatRiichi(1, 1);
  gTwoSeatHand.riichiDiscardIndex[1] = 3;
  Draw();
  ExpectMatchesGolden("mid_hand");
}

TEST_F(GoldenTableTest, LongRiversLateInTheHand) {
  Deal();
  AddDiscards(1, {39, 29, 8, 17, 4, 26, 19, 35, 14, 23, 3, 28, 36 - 1, 22});
  AddDiscards(2, {41, 9, 12, 18, 25, 64, 21, 16, 27, 2, 6, 11, 24, 31, 13});
  Meld(2, 9, 9, 9, 0, 9);
  gSeatHands.twoSeat[2] = {12, 14, 16, 18, 22, 25, 28, 33, 35, 37, 0, 0, 0};
  BroadcastIndicatorRevealed(1, 1);
  for (int i = 0; i < 12; ++i) AddRiichiStick();
  AddHonba();
  AddHonba();
  Draw();
  ExpectMatchesGolden("long_rivers");
}
