// The wire document lists exactly the refusal texts a log can name: a peer's
// writer who greps a log for them finds every one there, and no other.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "netplay/net_refusals.h"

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
