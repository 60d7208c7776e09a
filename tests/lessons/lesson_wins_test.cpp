// What a lesson line says about a worked example's win, checked against the
// rules engine. Every script is read as the game shows it: each page it
// raises is drawn after the pages before it, and every line shown over a
// result panel is read in full: each yaku name it says (from every yaku the
// engine knows, under the names our lines use), each honour triplet it
// points at, each han, fu, limit or point figure. The page's board (the
// example hand with the winner's called sets the board shows, the tile won
// on, the winner, self-draw or not, riichi and the shown indicators) is
// scored as a declared win is, and what the line says must be what the
// engine finds: every yaku it names is found, a line that gives a total with
// its yaku leaves none out, a yaku it says the hand lacks is not found, every
// figure is the engine's, and a board the line calls no win is none.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lesson_fixture.h"
#include "lessons/lesson_board.h"
#include "match/match_state.h"
#include "match/round_result.h"
#include "match/win_result.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "rules/furiten.h"
#include "rules/hand_analysis.h"
#include "rules/kan.h"
#include "rules/match_state.h"
#include "rules/points.h"
#include "rules/wall_draws.h"
#include "rules/yaku.h"
#include "story/script_state.h"

namespace {

// ---------------------------------------------------------------------------
// Reading a line (Shift-JIS, as the game shows it)
// ---------------------------------------------------------------------------

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Character starts only: a two-byte character's second byte never starts a match.
std::vector<size_t> Starts(const std::string& s) {
  std::vector<size_t> out;
  for (size_t i = 0; i < s.size(); i += IsLeadByte(static_cast<unsigned char>(s[i])) ? 2 : 1) out.push_back(i);
  return out;
}

bool At(const std::string& s, size_t i, const char* w) { return s.compare(i, std::strlen(w), w) == 0; }

// Every yaku of the engine's table, and the two list-only entries, under
// each name a line may give it. Longer names are read first, so "純チャンタ"
// is not also "チャンタ" and "三色同刻" not also "三色".
struct YakuWord {
  const char* word;
  int32_t yaku;
};
const YakuWord kYakuWords[] = {
    {"ダブルリーチ", YAKU_DABURI}, {"ダブリー", YAKU_DABURI}, {"リーチ", YAKU_RITI}, {"立直", YAKU_RITI},
    {"一発", YAKU_IPPATU}, {"門前清自摸和", YAKU_MENNZEN}, {"門前ツモ", YAKU_MENNZEN},
    {"メンゼンツモ", YAKU_MENNZEN}, {"タンヤオ", YAKU_TANNYAO}, {"断ヤオ九", YAKU_TANNYAO},
    {"平和", YAKU_PINNFU}, {"ピンフ", YAKU_PINNFU}, {"一盃口", YAKU_IPEI}, {"イーペーコー", YAKU_IPEI},
    {"嶺上開花", YAKU_RINNSYANN}, {"リンシャン", YAKU_RINNSYANN}, {"槍槓", YAKU_TYANNKANN},
    {"チャンカン", YAKU_TYANNKANN}, {"海底", YAKU_HAITEI}, {"ハイテイ", YAKU_HAITEI}, {"河底", YAKU_HOTEI},
    {"ホウテイ", YAKU_HOTEI}, {"三色同刻", YAKU_SANNDOKO}, {"三色同順", YAKU_SANNDOJYUNN},
    {"三色", YAKU_SANNDOJYUNN}, {"一気通貫", YAKU_ITTUU}, {"一通", YAKU_ITTUU}, {"イッツー", YAKU_ITTUU},
    {"純全帯ヤオ九", YAKU_JYUNNTYANN}, {"純チャンタ", YAKU_JYUNNTYANN}, {"純チャン", YAKU_JYUNNTYANN},
    {"混全帯ヤオ九", YAKU_TYANNTA}, {"チャンタ", YAKU_TYANNTA}, {"七対子", YAKU_TITOI},
    {"チートイ", YAKU_TITOI}, {"対々和", YAKU_TOITOI}, {"対対和", YAKU_TOITOI}, {"トイトイ", YAKU_TOITOI},
    {"三暗刻", YAKU_SANNANN}, {"混老頭", YAKU_HONNROU}, {"三槓子", YAKU_SANNKANN}, {"小三元", YAKU_SYOUSANN},
    {"混一色", YAKU_HONNITU}, {"ホンイツ", YAKU_HONNITU}, {"二盃口", YAKU_RYANNPEI},
    {"リャンペーコー", YAKU_RYANNPEI}, {"清一色", YAKU_TINNITU}, {"チンイツ", YAKU_TINNITU},
    {"流し満貫", YAKU_NAGASHI}, {"国士無双", YAKU_KOKUSI}, {"四暗刻", YAKU_SUUANN}, {"大三元", YAKU_DAISANN},
    {"字一色", YAKU_TUUII}, {"小四喜", YAKU_SYOUSUU}, {"大四喜", YAKU_DAISUU}, {"緑一色", YAKU_RYUUII},
    {"清老頭", YAKU_TINNROU}, {"四槓子", YAKU_SUUKANN}, {"九蓮宝燈", YAKU_TYYRENN}, {"天和", YAKU_TENNHOU},
    {"地和", YAKU_TIIHOU}, {"人和", YAKU_JINNHOU}, {"役牌", YAKU_YAKUHAI}, {"三元牌", YAKU_YAKUHAI},
    {"ドラ", YAKU_DORA},
};

// The limits by name, longest first; a yakuman is any yaku of 13 han.
enum Limit { NO_LIMIT, MANGAN, HANEMAN, BAIMAN, SANBAIMAN, YAKUMAN };
struct LimitWord {
  const char* word;
  Limit limit;
};
const LimitWord kLimitWords[] = {
    {"三倍満", SANBAIMAN}, {"倍満", BAIMAN}, {"跳満", HANEMAN}, {"満貫", MANGAN}, {"役満", YAKUMAN}};

const char* const kHonourNames[] = {"東", "南", "西", "北", "白", "發", "中"};
constexpr TileCode kHonourCodes[] = {31, 33, 35, 37, 39, 41, 43};

// A number written before a unit: Arabic digits or kanji numerals up to the
// ten-thousands ("八千", "一万二千", "十一", "25"). -1 when none.
int64_t NumberBefore(const std::string& s, size_t end) {
  static const char* const kDigits[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  struct Unit { const char* kanji; int64_t value; };
  static const Unit kUnits[] = {{"十", 10}, {"百", 100}, {"千", 1000}, {"万", 10000}};
  // Walk back over numeral characters.
  std::vector<size_t> starts;
  for (size_t i : Starts(s))
    if (i < end) starts.push_back(i);
  size_t begin = end;
  bool arabic = false;
  while (!starts.empty()) {
    const size_t i = starts.back();
    const unsigned char c = static_cast<unsigned char>(s[i]);
    bool numeral = c >= '0' && c <= '9';
    arabic = arabic || numeral;
    for (const char* d : kDigits) numeral = numeral || At(s, i, d);
    for (const Unit& u : kUnits) numeral = numeral || At(s, i, u.kanji);
    if (!numeral) break;
    begin = i;
    starts.pop_back();
  }
  if (begin == end) return -1;
  const std::string n = s.substr(begin, end - begin);
  if (arabic) return std::stoll(n);
  int64_t total = 0, section = 0, digit = 0;
  for (size_t i : Starts(n)) {
    bool done = false;
    for (int d = 0; d < 10 && !done; ++d)
      if (At(n, i, kDigits[d])) digit = d, done = true;
    for (const Unit& u : kUnits) {
      if (done || !At(n, i, u.kanji)) continue;
      done = true;
      if (u.value == 10000) {
        total += (section + digit) * 10000;
        section = 0;
      } else {
        section += (digit == 0 ? 1 : digit) * u.value;
      }
      digit = 0;
    }
  }
  return total + section + digit;
}

struct Said {
  std::set<int32_t> yaku;       // named as the hand's
  std::set<int32_t> lacking;    // named as what the hand falls short of
  bool dragonYakuhai = false;   // "三元牌": a dragon triplet scores
  std::vector<TileCode> triplets;  // "東と南の刻子": honour triplets in the hand
  std::vector<int64_t> points, han, fu;
  std::vector<Limit> limits;
  bool noWin = false;  // "形になっていない": the board is no winning hand
};

Said Read(std::string line) {
  Said said;
  said.noWin = line.find("形になっていない") != std::string::npos ||
               line.find("形にはなっていない") != std::string::npos;
  // Yaku names, longest first; each found name is blanked so no shorter one
  // inside it is read again.
  std::vector<YakuWord> words(std::begin(kYakuWords), std::end(kYakuWords));
  std::stable_sort(words.begin(), words.end(),
                   [](const YakuWord& a, const YakuWord& b) { return std::strlen(a.word) > std::strlen(b.word); });
  struct Found { size_t at, len; int32_t yaku; bool dragons; };
  std::vector<Found> found;
  for (const YakuWord& w : words) {
    for (size_t i : Starts(line)) {
      if (!At(line, i, w.word)) continue;
      const size_t len = std::strlen(w.word);
      found.push_back({i, len, w.yaku, std::strcmp(w.word, "三元牌") == 0});
      line.replace(i, len, std::string(len, ' '));
    }
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
  // A name is denied ("ではない", "足りない") when a "ない" follows it before
  // the clause ends or the next name begins.
  for (size_t k = 0; k < found.size(); ++k) {
    const size_t stop = k + 1 < found.size() ? found[k + 1].at : line.size();
    bool denied = false;
    for (size_t i : Starts(line)) {
      if (i < found[k].at + found[k].len || i >= stop) continue;
      if (At(line, i, "。") || At(line, i, "、")) break;
      if (At(line, i, "ない")) denied = true;
    }
    (denied ? said.lacking : said.yaku).insert(found[k].yaku);
    said.dragonYakuhai = said.dragonYakuhai || (found[k].dragons && !denied);
  }
  // Honour triplets: "東と南の刻子", "南、西、北と白の刻子".
  for (size_t i : Starts(line)) {
    if (!At(line, i, "の刻子")) continue;
    size_t end = i;
    for (bool more = true; more;) {
      more = false;
      for (int h = 0; h < 7; ++h) {
        const size_t len = std::strlen(kHonourNames[h]);
        if (end < len || !At(line, end - len, kHonourNames[h])) continue;
        said.triplets.push_back(kHonourCodes[h]);
        end -= len;
        for (const char* sep : {"と", "、"})
          if (end >= std::strlen(sep) && At(line, end - std::strlen(sep), sep)) end -= std::strlen(sep), more = true;
        break;
      }
    }
  }
  // Figures, with the limits read before "満貫" could be read inside "三倍満".
  for (size_t i : Starts(line)) {
    if (At(line, i, "点")) {
      const int64_t n = NumberBefore(line, i);
      if (n > 0) said.points.push_back(n);
    }
    if (At(line, i, "飜") || At(line, i, "翻")) {
      const int64_t n = NumberBefore(line, i);
      if (n > 0) said.han.push_back(n);
    }
    if (At(line, i, "符")) {
      const int64_t n = NumberBefore(line, i);
      if (n > 0) said.fu.push_back(n);
    }
    for (const LimitWord& l : kLimitWords) {
      if (!At(line, i, l.word)) continue;
      said.limits.push_back(l.limit);
      line.replace(i, std::strlen(l.word), std::string(std::strlen(l.word), ' '));
    }
  }
  return said;
}

// ---------------------------------------------------------------------------
// Scoring a page's board
// ---------------------------------------------------------------------------

struct Scored {
  bool won = false;
  std::set<int32_t> yaku;
  YakuListValue list{};  // in the engine's order
  int32_t yakuhai = 0, dora = 0;
  std::array<int32_t, TILE_COUNT_CELLS> counts{};  // the fourteen tiles
  int32_t han = 0, fu = 0, points = 0;
  Limit limit = NO_LIMIT;
};

// The winner's called sets the board shows, when the example hand ends with
// them (a worked example lists its called sets last, as the engine reads a hand).
int32_t CalledSetsOfTheExample(int32_t winner) {
  if (winner < 1 || winner > 4) return 0;
  const int32_t n = std::clamp(LessonBoard.calledSetCount[winner], 0, 4);
  std::vector<TileCode> tail, called;
  for (int k = 13 - 3 * n; k < 13; ++k) tail.push_back(PlainCode(LessonBoard.exampleHand[k]));
  for (int k = 0; k < 3 * n; ++k) called.push_back(PlainCode(LessonBoard.calledTiles[winner][k]));
  std::sort(tail.begin(), tail.end());
  std::sort(called.begin(), called.end());
  return tail == called ? n : 0;
}

// The page's board as a declared win on a four-seat table in the east round,
// the first seat dealing as the engine's seat winds have it, well past the
// first turns.
Scored ScoreBoard() {
  const int32_t winner = gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT);
  const bool tsumo = gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT) == 1;
  const TileCode wonOn = PlainCode(gCurrentTile.Read(CurrentTileCopy::ROUND_RECORD));
  std::array<TileCode, 13> hand{};
  for (int k = 0; k < 13; ++k) hand[k] = PlainCode(LessonBoard.exampleHand[k]);
  std::array<TileCode, DORA_SLOTS> indicators{};
  std::array<uint8_t, 4> shown{};
  for (int j = 0; j < 4; ++j) {
    indicators[j] = LessonBoard.doraIndicator[j];
    shown[j] = LessonBoard.doraShown[j];
  }
  const bool riichi = winner >= 1 && winner <= 4 && LessonBoard.riichiShown[winner] == 1;
  const int32_t melds = CalledSetsOfTheExample(winner);

  ResetAllMatchState();
  gHandAnalysis = {};
  gYakuInputs = {};
  gHandValue = {};
  gYakuList = {};
  BroadcastSeatMode(SEAT_MODE_FOUR);
  BroadcastDealerSeat(1);
  gWinnerSeat.Broadcast(winner);
  gTsumoFlag.Broadcast(tsumo ? 1 : 0);
  gMeldCount.ForEach([&](SeatInts& m) { m[winner] = melds; });
  TileCode* row = HandRowForMode(SEAT_MODE_FOUR, winner);
  for (int i = 0; i < HAND_SLOTS; ++i) row[i] = i < 13 ? hand[i] : 0;
  for (int i = 0; i < 13; ++i) {
    gYakuInputs.winningHand[i] = hand[i];
    gHandValue.storedTiles[i] = hand[i];
  }
  BroadcastCurrentTile(wonOn);
  gRoundsPlayed.Broadcast(0);
  BroadcastDiscardCount(10);
  gYakuInputs.riichi[winner] = riichi && melds == 0;
  for (int j = 0; j < 4; ++j) {
    BroadcastDoraIndicator(indicators[j], j);
    BroadcastIndicatorRevealed(shown[j], j);
  }

  Scored s;
  for (TileCode t : hand)
    if (t >= 1 && t < TILE_COUNT_CELLS) ++s.counts[t];
  if (wonOn >= 1 && wonOn < TILE_COUNT_CELLS) ++s.counts[wonOn];
  LoadTestHand(winner);
  CountTestHand();
  TestWinningShape(wonOn);
  s.won = wonOn >= 1 && wonOn < TILE_COUNT_CELLS && gHandAnalysis.completion[wonOn] == 1;
  if (!s.won) return s;
  gYakuInputs.sequences = gHandAnalysis.shape.sequences;
  gYakuInputs.triplets = gHandAnalysis.shape.triplets;
  gYakuInputs.pairs = gHandAnalysis.shape.pairs;
  CountHandTilesForFu();
  UpdateFirstTurnAndLastTile();
  CountWinningHandTiles();
  DetectYaku();
  bool yakuman = false;
  s.list = gYakuList.Read(YakuListCopy::ROUND_RESULT);
  s.yakuhai = gYakuInputs.yakuhaiCount;
  s.dora = gYakuInputs.doraCount;
  for (int32_t id : s.list) {
    if (id == 0) continue;
    s.yaku.insert(id);
    const YakuTableRow* row = FindYakuRow(id);
    yakuman = yakuman || (row != nullptr && row->han >= 13);
  }
  ComputeHandPoints();
  s.han = gHandValue.han;
  s.fu = gHandValue.fu;
  s.points = tsumo ? gHandValue.total : gHandValue.points;
  if (yakuman || s.han >= 13) s.limit = YAKUMAN;
  else if (s.han >= 11) s.limit = SANBAIMAN;
  else if (s.han >= 8) s.limit = BAIMAN;
  else if (s.han >= 6) s.limit = HANEMAN;
  else if (s.han >= 5 || s.points >= 8000) s.limit = MANGAN;
  return s;
}

std::string Names(const std::set<int32_t>& ids) {
  std::string out;
  for (int32_t id : ids) out += std::to_string(id) + " ";
  return out;
}

// Each script line shown after raising a page, by page, in script order.
struct Shown {
  int32_t page;
  std::string line;
};
std::vector<Shown> LinesOf(const char* script) {
  std::ifstream in(std::string(HZ_GAME_DIR) + "/txt/" + script, std::ios::binary);
  std::vector<Shown> out;
  int32_t page = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("mj,", 0) == 0) page = std::atoi(line.c_str() + 3);
    else if (page > 0 && line.rfind("\x81\x75", 0) == 0) out.push_back({page, line});  // 「
  }
  return out;
}

struct Chapter {
  int32_t chapter;
  const char* script;
};
const Chapter kChapters[] = {{2, "nanaminaA.txt"}, {3, "nanaminaB.txt"}, {4, "nanaminaC.txt"},
                             {5, "nanaminaD.txt"}, {6, "nanaminaD2.txt"}, {8, "nanaminaF.txt"},
                             {9, "nanaminaG.txt"}};

using LessonWinsTest = LessonTest;

TEST_F(LessonWinsTest, EveryLineOverAResultSaysWhatTheEngineFindsOnItsBoard) {
  int lines = 0, claims = 0;
  for (const Chapter& c : kChapters) {
    LessonChapterId = c.chapter;
    LessonBoard = LessonBoardRecord{};
    int32_t raised = -1;
    for (const Shown& shown : LinesOf(c.script)) {
      if (shown.page != raised) {
        DrawLessonPage(shown.page);
        raised = shown.page;
      }
      if (LessonBoardMode != BOARD_RESULT) continue;
      ++lines;
      SCOPED_TRACE("chapter " + std::to_string(c.chapter) + " page " + std::to_string(shown.page));
      const Said said = Read(shown.line);
      // Scoring writes the match records the next page's panel reads from
      // the board again, so it leaves nothing a later page depends on.
      const Scored s = ScoreBoard();
      std::printf("chapter %d page %d: %s; engine finds %s(%d han, %d fu, %d points)\n", c.chapter, shown.page,
                  s.won ? "a win" : "no win", Names(s.yaku).c_str(), s.han, s.fu, s.points);
      if (said.noWin) {
        ++claims;
        EXPECT_FALSE(s.won) << "the line calls a winning hand no win";
        continue;
      }
      const bool speaks = !said.yaku.empty() || !said.lacking.empty() || said.dragonYakuhai ||
                          !said.triplets.empty() || !said.points.empty() || !said.han.empty() ||
                          !said.fu.empty() || !said.limits.empty();
      if (!speaks) continue;
      ++claims;
      if (!s.won) {
        ADD_FAILURE() << "the line speaks of the win of a board that is no win";
        continue;
      }
      for (int32_t id : said.yaku) EXPECT_EQ(s.yaku.count(id), 1u) << "the line names " << id;
      // A total is the sum of every yaku: a line that gives one with the
      // yaku it comes from leaves none of them out.
      const bool total = !said.points.empty() || !said.han.empty() || !said.limits.empty();
      if (total && !said.yaku.empty()) {
        EXPECT_EQ(Names(said.yaku), Names(s.yaku)) << "the line gives a total and these yaku; the engine finds more";
      }
      for (int32_t id : said.lacking) EXPECT_EQ(s.yaku.count(id), 0u) << "the line says the hand lacks " << id;
      if (said.dragonYakuhai) {
        EXPECT_TRUE(s.counts[39] >= 3 || s.counts[41] >= 3 || s.counts[43] >= 3)
            << "the line names a dragon triplet the hand does not hold";
      }
      for (TileCode t : said.triplets) EXPECT_GE(s.counts[t], 3) << "no triplet of " << t;
      for (int64_t p : said.points) EXPECT_EQ(p, s.points) << "points";
      for (int64_t h : said.han) EXPECT_EQ(h, s.han) << "han";
      for (int64_t f : said.fu) EXPECT_EQ(f, s.fu) << "fu";
      for (Limit l : said.limits) EXPECT_EQ(l, s.limit) << "limit";
    }
  }
  std::printf("%d lines over a result; %d say something of its win\n", lines, claims);
  EXPECT_GT(claims, 10);
}

// The lesson-page commands of a script, in its order.
std::vector<int32_t> PagesOf(const char* script) {
  std::ifstream in(std::string(HZ_GAME_DIR) + "/txt/" + script, std::ios::binary);
  std::vector<int32_t> out;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("mj,", 0) == 0 && std::atoi(line.c_str() + 3) > 0) out.push_back(std::atoi(line.c_str() + 3));
  return out;
}

const char* ScriptOf(int32_t chapter) {
  for (const Chapter& c : kChapters)
    if (c.chapter == chapter) return c.script;
  return "";
}

// What the panel of the page just raised holds: its rows, counts, total and
// figures, its winner and who pays.
struct Panel {
  YakuListValue list{};
  int32_t yakuhai = 0, dora = 0, han = 0, fu = 0, points = 0, winner = 0, payer = 0;
  bool tsumo = false;
};

Panel PanelShown() {
  Panel p;
  p.list = gYakuList.Read(YakuListCopy::ROUND_RESULT);
  p.yakuhai = gRoundResult.yakuhaiCount;
  p.dora = gRoundResult.doraCount;
  p.han = gResultPanelRows.rowHan[9];
  p.fu = gRoundResult.fuLeftOut == 0 ? gRoundResult.fu : 0;
  p.points = gRoundResult.totalPayment;
  p.winner = gWinnerSeat.Read(WinnerSeatCopy::ROUND_RESULT);
  p.payer = gRoundResult.discarderSeat;
  p.tsumo = gTsumoFlag.Read(TsumoFlagCopy::ROUND_RESULT) == 1;
  return p;
}

std::string ListText(const YakuListValue& list) {
  std::string out;
  for (int32_t id : list)
    if (id != 0) out += std::to_string(id) + " ";
  return out;
}

// Plays the chapters' scripts one after the other, raising every page in
// script order, and holds each result panel to the engine's win on its board.
int CheckResultPanels(std::initializer_list<int32_t> chapters, const char* run) {
  int panels = 0;
  for (int32_t chapter : chapters) {
    LessonChapterId = chapter;
    for (int32_t page : PagesOf(ScriptOf(chapter))) {
      DrawLessonPage(page);
      if (LessonBoardMode != BOARD_RESULT) continue;
      ++panels;
      SCOPED_TRACE(std::string(run) + ": chapter " + std::to_string(chapter) + " page " + std::to_string(page));
      const Panel shown = PanelShown();
      // A figure shown on purpose (a score past the display's range) is the
      // page's; everything else is the engine's.
      const int32_t figure = LessonBoard.examplePoints;
      const Scored s = ScoreBoard();
      EXPECT_TRUE(s.won) << "the panel shows a hand that is no win on its tile";
      EXPECT_GE(shown.winner, 1);
      EXPECT_LE(shown.winner, 4);
      EXPECT_EQ(ListText(shown.list), ListText(s.list)) << "yaku rows";
      EXPECT_EQ(shown.yakuhai, s.yakuhai) << "yakuhai";
      EXPECT_EQ(shown.dora, s.dora) << "dora";
      EXPECT_EQ(shown.han, s.han) << "han total";
      EXPECT_EQ(shown.fu, s.fu) << "fu";
      EXPECT_EQ(shown.points, figure != 0 ? figure : s.points) << "points";
      if (shown.tsumo) {
        EXPECT_EQ(shown.payer, 0) << "a self-draw has no single payer";
      } else {
        EXPECT_TRUE(shown.payer >= 1 && shown.payer <= 4 && shown.payer != shown.winner)
            << "the ron's payer " << shown.payer << " for winner " << shown.winner;
      }
      // The scoring above rewrote the match records; the next page's panel
      // fills them again from its own board.
    }
  }
  return panels;
}

TEST_F(LessonWinsTest, EveryResultPanelShowsTheEnginesWinForItsBoardFreshOrAfterAnotherChapter) {
  // Each chapter from a fresh start.
  for (int32_t chapter : {2, 3, 4, 5, 6, 8, 9}) {
    ResetAllMatchState();
    LessonBoard = LessonBoardRecord{};
    LessonBoardMode = BOARD_NONE;
    const std::string run = "fresh " + std::to_string(chapter);
    CheckResultPanels({chapter}, run.c_str());
  }
  // And every chapter after others, in two orders, so rows, figures or
  // payers an earlier page left would show.
  ResetAllMatchState();
  LessonBoard = LessonBoardRecord{};
  const int forward = CheckResultPanels({2, 3, 4, 5, 6, 8, 9}, "after others");
  const int backward = CheckResultPanels({9, 8, 6, 5, 4, 3, 2}, "after others, backwards");
  EXPECT_EQ(forward, backward);
  EXPECT_GT(forward, 20);
}

// The reader itself, on lines that once stood over these boards and on the
// forms its figures take.
TEST(LessonLineReadingTest, ReadsNamesDenialsTripletsAndFigures) {
  const Said a = Read("「三元牌の刻子が付いたあがり。役牌の点数を見てみよう」");
  EXPECT_EQ(Names(a.yaku), Names({YAKU_YAKUHAI}));
  EXPECT_TRUE(a.dragonYakuhai);
  const Said b = Read("「一萬でロン。リーチ、一盃口にドラ二つで八千点のあがりだよ」");
  EXPECT_EQ(Names(b.yaku), Names({YAKU_RITI, YAKU_IPEI, YAKU_DORA}));
  EXPECT_EQ(b.points, std::vector<int64_t>{8000});
  const Said c = Read("「純チャンタと三色同刻。大四喜には一つ足りない。十一翻、一万二千点で三倍満」");
  EXPECT_EQ(Names(c.yaku), Names({YAKU_SANNDOKO, YAKU_JYUNNTYANN}));
  EXPECT_EQ(Names(c.lacking), Names({YAKU_DAISUU}));
  EXPECT_EQ(c.han, std::vector<int64_t>{11});
  EXPECT_EQ(c.points, std::vector<int64_t>{12000});
  EXPECT_EQ(c.limits, std::vector<Limit>{SANBAIMAN});
  const Said d = Read("「南、西、北と白の刻子。流し満貫とは違って、2000点」");
  EXPECT_EQ(d.triplets, (std::vector<TileCode>{39, 37, 35, 33}));
  EXPECT_EQ(Names(d.yaku), Names({YAKU_NAGASHI}));
  EXPECT_TRUE(d.limits.empty());
  EXPECT_EQ(d.points, std::vector<int64_t>{2000});
}

}  // namespace
