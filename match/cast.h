// The cast at the table: the ids every table of the game names characters
// by, the call situations of the speech balloons, and the constant tables of
// call lines, seat expressions and the beaten opponents' lines.
#pragma once

#include <array>
#include <cstdint>

enum CharacterId : int32_t {
  CHAR_TISATO = 1,    // the heroine, the player's side
  CHAR_HOTARU = 2,    // her partner
  CHAR_NANAMI = 3,
  CHAR_SAORI = 4,
  CHAR_HINAKO = 5,
  CHAR_AYAKA = 6,     // stacks walls
  CHAR_HAZUKI = 7,
  CHAR_NODOKA = 8,
  CHAR_SYARURO = 11,
  CHAR_SHINMO = 18,
  CHAR_TAMAKI = 21,
  CHAR_MAIKA = 28,    // the fog player
  CHAR_SUZUNA = 51,   // add-on packs 1..4: Suzuna, Mio, Mizuho, Yayoi
  CHAR_MIO = 52,
  CHAR_MURABITO = 54, // a villager: one pose only
  CHAR_RUMI = 55,
  CHAR_OFELIA = 56,
  CHAR_MIZUHO = 59,
  CHAR_YAYOI = 60,
};

enum CallSituation : int32_t {
  CALL_RIICHI = 1,
  CALL_CHI = 2,
  CALL_PON = 3,
  CALL_KAN = 4,
  CALL_RON = 5,
  CALL_TSUMO = 6,
  // Character lines: Ayaka's five stacked walls use all five.
  CALL_SPECIAL_A = 7,
  CALL_SPECIAL_B = 8,
  CALL_SPECIAL_C = 9,
  CALL_SPECIAL_D = 10,
  CALL_SPECIAL_E = 11,
};

inline constexpr int kCallLineTextBytes = 100;

struct CallLine {
  int32_t character;
  int32_t situation;
  int32_t expression;  // pose of the face shown with the line
  int32_t lineCount;   // 1..3: only these lines are drawn
  char lines[3][kCallLineTextBytes];
  char unread[kCallLineTextBytes];
};
inline constexpr int kCallLineRecords = 200;
inline constexpr int kCallLineFilled = 190;
extern const std::array<CallLine, kCallLineRecords> CallLines;

// Profile columns: 0 the seat's own riichi, 4 the other seat's riichi, 8 the
// seat's own draw; the others are never read.
struct CharacterProfile {
  int32_t id;
  std::array<int32_t, 14> expression;
};
inline constexpr int kCharacterProfiles = 17;
extern const std::array<CharacterProfile, kCharacterProfiles> CharacterProfiles;

struct DefeatLine {
  int32_t character;
  int32_t step;  // 1 first defeat, 2 second
  int32_t flag;
  char text[300];
};
inline constexpr int kDefeatLines = 18;
extern const std::array<DefeatLine, kDefeatLines> DefeatLines;

// The last row whose character and situation both match, or row 0.
int FindCallLineRow(int32_t character, int32_t situation);
// The cut-in portrait's effect id, 0 for a character without one.
int32_t CutInPortraitEffect(int32_t character);
