// What the wire document says in tables that the code can be held to: the
// refusal texts a log can name (a peer's writer who greps a log for them
// finds every one there, and no other), and the dead wall's slots.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "netplay/net_refusals.h"
#include "netplay/net_setup.h"
#include "rules/match_state.h"

TEST(WireDocument, ListsExactlyTheRefusalTextsTheLogUses) {
  std::ifstream in(std::string(HZ_SOURCE_DIR) + "/netplay/WIRE.md");
  ASSERT_TRUE(in) << "netplay/WIRE.md";
  std::set<std::string> listed;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("## ", 0) == 0) inSection = line.find("Refused moves") != std::string::npos;
    // A row of the refusal table: | "text" | the move |
    if (!inSection || line.rfind("| \"", 0) != 0) continue;
    const size_t end = line.find('"', 3);
    ASSERT_NE(end, std::string::npos) << line;
    EXPECT_TRUE(listed.insert(line.substr(3, end - 3)).second) << "listed twice: " << line;
  }
  std::set<std::string> table;
  for (int32_t id = NET_REFUSAL_NONE + 1; id < NET_REFUSAL_COUNT; ++id) {
    const std::string text = NetRefusalText(static_cast<NetRefusal>(id));
    EXPECT_FALSE(text.empty()) << "refusal " << id << " has no text";
    EXPECT_TRUE(table.insert(text).second) << "two refusals read \"" << text << "\"";
  }
  for (const std::string& t : table) EXPECT_TRUE(listed.count(t)) << "WIRE.md does not list \"" << t << "\"";
  for (const std::string& t : listed) EXPECT_TRUE(table.count(t)) << "WIRE.md lists \"" << t << "\", which no log says";
}

// The dead wall's table: each row's slots, in the order of the kans or
// indicators it names, are the ones the hand's set-up takes them from.
TEST(WireDocument, TheDeadWallTableNamesTheSlotsTheHandTakes) {
  std::ifstream in(std::string(HZ_SOURCE_DIR) + "/netplay/WIRE.md");
  ASSERT_TRUE(in) << "netplay/WIRE.md";
  std::vector<std::vector<int>> rows;
  bool inTable = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| dead wall slots |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable || line.rfind("|-", 0) == 0) continue;
    if (line.rfind("| ", 0) != 0) break;
    std::vector<int> slots;
    std::istringstream cell(line.substr(2, line.find(" |", 1) - 2));
    for (std::string n; std::getline(cell, n, ',');) slots.push_back(std::stoi(n));
    rows.push_back(slots);
  }
  const std::vector<std::vector<int>> expectedShape = {{0, 0, 0, 0}, {0}, {0, 0, 0, 0}, {0, 0, 0}};
  ASSERT_EQ(rows.size(), expectedShape.size()) << "replacements, the first indicator, the kans' indicators, the rest";
  for (size_t r = 0; r < rows.size(); ++r) ASSERT_EQ(rows[r].size(), expectedShape[r].size()) << "row " << r;

  // Each wall slot holds its own number, so what the set-up took names the
  // slot. The table as it was comes back after.
  const auto wall = gWall;
  const auto record = gRoundRecord;
  const auto dora = gDoraIndicators;
  const auto revealed = gIndicatorRevealed;
  for (int slot = 0; slot < WALL_TILES; ++slot) BroadcastWallTile(slot, slot);
  SetUpDeadWall();
  const DoraSlots& indicators = gDoraIndicators.Read(DoraIndicatorCopy::YAKU);
  const DoraRevealed& shown = gIndicatorRevealed.Read(IndicatorRevealedCopy::YAKU);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(gRoundRecord.kanReplacement[k], rows[0][k]) << "kan " << k + 1;
  EXPECT_EQ(indicators[0], rows[1][0]);
  EXPECT_EQ(shown[0], 1) << "the first indicator is face up from the deal";
  // The k-th kan turns indicator k face up; before any kan all four are down.
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(indicators[k + 1], rows[2][k]) << "kan " << k + 1;
    EXPECT_EQ(shown[k + 1], 0) << "kan " << k + 1;
  }
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(indicators[k + 5], rows[3][k]);
    EXPECT_EQ(shown[k + 5], 0);
  }
  gWall = wall;
  gRoundRecord = record;
  gDoraIndicators = dora;
  gIndicatorRevealed = revealed;
}

// The meeting's greeting as the document spells it in bytes is the one the
// game sends and the host checks: a peer written from the page must be
// seated.
TEST(WireDocument, SpellsTheGreetingTheGameSends) {
  std::ifstream in(std::string(HZ_SOURCE_DIR) + "/netplay/WIRE.md");
  ASSERT_TRUE(in) << "netplay/WIRE.md";
  std::vector<std::string> spelled;
  for (std::string line; std::getline(in, line);) {
    // A line of two-digit hexadecimal bytes alone, as the greeting's.
    std::istringstream words(line);
    std::string bytes;
    bool all = true;
    int n = 0;
    for (std::string w; words >> w; ++n) {
      if (w.size() != 2 || !std::isxdigit(static_cast<unsigned char>(w[0])) ||
          !std::isxdigit(static_cast<unsigned char>(w[1]))) {
        all = false;
        break;
      }
      bytes += static_cast<char>(std::stoi(w, nullptr, 16));
    }
    if (all && n >= 8) spelled.push_back(bytes);
  }
  EXPECT_EQ(spelled, std::vector<std::string>{std::string(NET_GREETING)});
}
