// The cast's constant tables. The texts are Shift-JIS at run time.
#include "match/cast.h"

// A row of text lines; the unread fourth text stays empty.
#define HZ_LINE(ch, sit, expr, count, a, b, c) \
  CallLine { ch, sit, expr, count, {a, b, c}, "" }
// A single-text row: count 1, so only the word is drawn and the other two texts stay empty.
#define HZ_WORD(ch, sit, expr, word) HZ_LINE(ch, sit, expr, 1, word, "", "")
// The call words alone: the face of riichi, ron and tsumo, and that of the
// open calls.
#define HZ_CALLS_FROM_CHI(ch, openExpr, winExpr)                                             \
  HZ_WORD(ch, CALL_CHI, openExpr, "チー"), HZ_WORD(ch, CALL_PON, openExpr, "ポン"),          \
      HZ_WORD(ch, CALL_KAN, openExpr, "カン"), HZ_WORD(ch, CALL_RON, winExpr, "ロン"), \
      HZ_WORD(ch, CALL_TSUMO, winExpr, "ツモ")
// Six rows in call order: riichi and the wins with pose 1, the open calls with pose 4; e.g.
// HZ_CALLS(CHAR_HOTARU) fills rows 6..11, right after Tisato's six.
#define HZ_CALLS(ch) HZ_WORD(ch, CALL_RIICHI, 1, "リーチ"), HZ_CALLS_FROM_CHI(ch, 4, 1)
// Character 0, situation 0 and no lines: ten of these fill rows 190..199, from kCallLineFilled up
// to kCallLineRecords.
#define HZ_EMPTY HZ_LINE(0, 0, 0, 0, "", "", "")

// Rows are found by character and situation, not by index, but the row ranges noted below count
// six per HZ_CALLS and five per HZ_CALLS_FROM_CHI, so adding a row shifts them; more than
// kCallLineRecords initialisers will not compile, and fewer leave zeroed rows at the end.
const std::array<CallLine, kCallLineRecords> CallLines = {{
    // Tisato (rows 0..5)
    HZ_WORD(CHAR_TISATO, CALL_RIICHI, 1, "リーチ"),
    HZ_WORD(CHAR_TISATO, CALL_CHI, 4, "チー"),
    HZ_WORD(CHAR_TISATO, CALL_PON, 4, "ポン"),
    HZ_WORD(CHAR_TISATO, CALL_KAN, 4, "カン"),
    HZ_WORD(CHAR_TISATO, CALL_RON, 1, "ロン。所詮、こんなものね"),
    HZ_WORD(CHAR_TISATO, CALL_TSUMO, 1, "ツモ。所詮、こんなものね"),
    HZ_CALLS(CHAR_HOTARU),
    HZ_CALLS(CHAR_NANAMI),
    HZ_LINE(CHAR_NANAMI, CALL_SPECIAL_A, 1, 2, "「ツモ」", "「リンシャンだよっつ」", ""),
    HZ_CALLS(CHAR_SAORI),
    HZ_CALLS(CHAR_HINAKO),
    HZ_LINE(CHAR_HINAKO, CALL_SPECIAL_A, 1, 2, "ポン！！", "わるいね。ドラ三枚だ!!", ""),
    // Ayaka (rows 32..42): her riichi keeps a second line it never shows.
    HZ_LINE(CHAR_AYAKA, CALL_RIICHI, 1, 1, "リーチ", "ふふっ、逃がさないわよ", ""),
    HZ_CALLS_FROM_CHI(CHAR_AYAKA, 4, 1),
    HZ_LINE(CHAR_AYAKA, CALL_SPECIAL_A, 1, 3, "奇跡の力を我が元に！！", "スターリーブレス", "役牌積み込み～～"),
    HZ_LINE(CHAR_AYAKA, CALL_SPECIAL_B, 1, 3, "奇跡の力を我が元に！！", "スターリーブレス", "一色積み込み～～"),
    HZ_LINE(CHAR_AYAKA, CALL_SPECIAL_C, 1, 3, "奇跡の力を我が元に！！", "スターリーブレス", "タンヤオ積み込み～～"),
    HZ_LINE(CHAR_AYAKA, CALL_SPECIAL_D, 1, 3, "奇跡の力を我が元に！！", "スターリーブレス", "チャンタ積み込み～～"),
    HZ_LINE(CHAR_AYAKA, CALL_SPECIAL_E, 1, 3, "奇跡の力を我が元に！！", "スターリーブレス", "サンショク積み込み～～"),
    HZ_CALLS(CHAR_HAZUKI),
    HZ_CALLS(CHAR_SYARURO),
    HZ_CALLS(12),
    HZ_CALLS(14),
    HZ_CALLS(15),
    HZ_CALLS(16),
    HZ_CALLS(17),
    HZ_CALLS(CHAR_SHINMO),
    HZ_CALLS(19),
    HZ_CALLS(20),
    // Tamaki (rows 103..110)
    HZ_WORD(CHAR_TAMAKI, CALL_RIICHI, 1, "カスミドノリーチ"),
    HZ_WORD(CHAR_TAMAKI, CALL_CHI, 4, "チー"),
    HZ_WORD(CHAR_TAMAKI, CALL_PON, 4, "ポン"),
    HZ_WORD(CHAR_TAMAKI, CALL_KAN, 4, "カン"),
    HZ_WORD(CHAR_TAMAKI, CALL_RON, 1, "ロン"),
    HZ_WORD(CHAR_TAMAKI, CALL_TSUMO, 1, "カスミドノツモ"),
    HZ_WORD(CHAR_TAMAKI, CALL_SPECIAL_A, 1, "一発ツモですね"),
    HZ_WORD(CHAR_TAMAKI, CALL_SPECIAL_B, 3, "……ツモ"),
    HZ_CALLS(22),
    HZ_CALLS(23),
    HZ_CALLS(24),
    HZ_CALLS(25),
    HZ_CALLS(26),
    // Maika (rows 141..149): of her two fog rows the later one is the one found.
    HZ_WORD(CHAR_MAIKA, CALL_RIICHI, 1, "張ったな"),
    HZ_CALLS_FROM_CHI(CHAR_MAIKA, 4, 1),
    HZ_LINE(CHAR_MAIKA, CALL_SPECIAL_A, 1, 2, "霧よ、卓を覆え", "何も見えなくなるがいい", ""),
    HZ_LINE(CHAR_MAIKA, CALL_SPECIAL_B, 1, 1, "この霧がかかり終えれば", "お前の牌は私のものだ", ""),
    HZ_LINE(CHAR_MAIKA, CALL_SPECIAL_A, 1, 2, "コレで牌は消えた……", "ここからは私の独壇場だ", ""),
    HZ_CALLS(CHAR_SUZUNA),
    HZ_CALLS(CHAR_MIO),
    HZ_WORD(CHAR_MURABITO, CALL_RIICHI, 1, "リーチ"),
    HZ_CALLS_FROM_CHI(CHAR_MURABITO, 1, 1),
    HZ_CALLS(CHAR_RUMI),
    HZ_CALLS(CHAR_OFELIA),
    // Mizuho and Yayoi have no riichi line (rows 180..189).
    HZ_CALLS_FROM_CHI(CHAR_MIZUHO, 4, 1),
    HZ_CALLS_FROM_CHI(CHAR_YAYOI, 4, 1),
    HZ_EMPTY, HZ_EMPTY, HZ_EMPTY, HZ_EMPTY, HZ_EMPTY,
    HZ_EMPTY, HZ_EMPTY, HZ_EMPTY, HZ_EMPTY, HZ_EMPTY,
}};

#undef HZ_LINE
#undef HZ_WORD
#undef HZ_CALLS_FROM_CHI
#undef HZ_CALLS
#undef HZ_EMPTY

namespace {

// Fills only columns 0, 4 and 8 and zeroes the rest; e.g. Poses(10, 2, 4) gives pose 10 for the
// seat's own riichi, 2 for the other seat's riichi and 4 for its own draw.
constexpr std::array<int32_t, 14> Poses(int32_t ownRiichi, int32_t otherRiichi, int32_t ownDraw) {
  std::array<int32_t, 14> e{};
  e[0] = ownRiichi;
  e[4] = otherRiichi;
  e[8] = ownDraw;
  return e;
}

}  // namespace

// One row per id, 17 as kCharacterProfiles requires; ids with no row here, such as CHAR_MIZUHO,
// CHAR_YAYOI and the numbered ones, get the shared poses 1, 2, 4 in SetSeatExpression, which most
// rows here repeat.
const std::array<CharacterProfile, kCharacterProfiles> CharacterProfiles = {{
    {CHAR_TISATO, Poses(10, 2, 4)},
    {CHAR_HOTARU, Poses(9, 2, 4)},
    {CHAR_AYAKA, Poses(6, 5, 4)},
    {CHAR_HAZUKI, Poses(1, 2, 4)},
    {CHAR_NODOKA, Poses(1, 2, 4)},
    {CHAR_NANAMI, Poses(1, 12, 14)},
    {CHAR_SAORI, Poses(1, 2, 4)},
    {CHAR_HINAKO, Poses(5, 2, 4)},
    {CHAR_SYARURO, Poses(1, 2, 4)},
    {CHAR_MAIKA, Poses(1, 8, 4)},
    {CHAR_SHINMO, Poses(1, 5, 4)},
    {CHAR_TAMAKI, Poses(1, 2, 4)},
    {CHAR_SUZUNA, Poses(1, 2, 4)},
    {CHAR_MIO, Poses(1, 2, 4)},
    {CHAR_MURABITO, Poses(1, 1, 1)},
    {CHAR_RUMI, Poses(1, 2, 4)},
    {CHAR_OFELIA, Poses(1, 2, 4)},
}};

// Two rows per character, step 1 then step 2, so a character's lines sit at an even row and the
// next; ShowDefeatTalk is handed the row index, checks it against kDefeatLines and draws only the
// text.
const std::array<DefeatLine, kDefeatLines> DefeatLines = {{
    {CHAR_SHINMO, 1, 1, "「まだだ、まだ一局取られただけだ。次は本気でいくぞ」"},
    {CHAR_SHINMO, 2, 1, "「二度も和了られるとはな……だが、勝負はこれからだ」"},
    {CHAR_SUZUNA, 1, 1, "「あら、やりますわね。少しだけ見直しましたわ」"},
    {CHAR_SUZUNA, 2, 1, "「また……！？　こんなはずではありませんのに」"},
    {CHAR_MIO, 1, 1, "「うそっ、もう和了ったの？　油断しちゃった」"},
    {CHAR_MIO, 2, 1, "「うう、二回目……次こそは負けないんだから！」"},
    {CHAR_SYARURO, 1, 1, "「ふむ、面白い。その打ち筋、覚えておこう」"},
    {CHAR_SYARURO, 2, 1, "「二度までも……認めざるを得ないようだな」"},
    {CHAR_TAMAKI, 1, 1, "「あらあら、先を越されてしまいましたね」"},
    {CHAR_TAMAKI, 2, 1, "「困りましたね……霞の加護が届かないなんて」"},
    {CHAR_HOTARU, 1, 1, "「お姉ちゃん、やるじゃない。でも次はわたしの番だよ」"},
    {CHAR_HOTARU, 2, 1, "「もう二回も！？　お姉ちゃん、ずるいよー」"},
    {CHAR_NANAMI, 1, 1, "「あちゃー、和了られちゃった。リンシャンの出番がないよ」"},
    {CHAR_NANAMI, 2, 1, "「またー！？　ちょっとは手加減してよね」"},
    {CHAR_AYAKA, 1, 1, "「私の積み込みを破るなんて……偶然よ、偶然」"},
    {CHAR_AYAKA, 2, 1, "「二度も……奇跡の力が通じないというの！？」"},
    {14, 1, 1, "「ほう、なかなかやるではないか」"},
    {14, 2, 1, "「むむ……これは本気を出さねばならんようだ」"},
}};

// Scans all 200 rows with no early exit, so a later duplicate wins, as with Maika's second
// CALL_SPECIAL_A row; a pair with no row, e.g. CHAR_YAYOI with CALL_RIICHI, gives row 0, Tisato's
// riichi.
int FindCallLineRow(int32_t character, int32_t situation) {
  int row = 0;
  for (int i = 0; i < kCallLineRecords; ++i)
    if (CallLines[i].character == character && CallLines[i].situation == situation) row = i;
  // A search for character 0 and situation 0 matches the padding and returns 199.
  return row;
}

// A linear search of 14 pairs returning the first match; characters left out of the list, such as
// CHAR_HAZUKI, CHAR_NODOKA or CHAR_MURABITO, fall through to 0.
int32_t CutInPortraitEffect(int32_t character) {
  struct Portrait {
    int32_t character, effect;
  };
  constexpr Portrait kPortraits[] = {
      {CHAR_TISATO, 27},  {CHAR_HOTARU, 30}, {CHAR_NANAMI, 34}, {CHAR_SAORI, 32}, {CHAR_HINAKO, 31},
      {CHAR_AYAKA, 36},   {CHAR_SYARURO, 37}, {CHAR_SHINMO, 38}, {CHAR_TAMAKI, 39}, {CHAR_MAIKA, 33},
      {CHAR_SUZUNA, 52},  {CHAR_MIO, 50},     {CHAR_MIZUHO, 54}, {CHAR_YAYOI, 56},
  };
  for (const Portrait& p : kPortraits)
    if (p.character == character) return p.effect;
  return 0;
}
