// Speech balloons of the calls, the two-seat seats' expressions and the
// beaten story opponent's talk after a won hand.
#pragma once

#include <cstdint>

#include "match/cast.h"

inline constexpr int32_t BALLOON_FOOT = 10;    // the foot of the two-seat table
inline constexpr int32_t BALLOON_CENTRE = 20;  // the screen centre

// The balloon module's own values (its seat characters and seat mode are the
// BALLOONS copies of the shared sets).
struct BalloonState {
  int32_t situation = 0;  // what a balloon asked for situation 0 shows
  int32_t anchorX = 0;
  int32_t anchorY = 0;
  int32_t profileRow = 0;  // the last CharacterProfile row found
  int32_t expression = 0;  // the last expression set
};
extern BalloonState gBalloons;

// One balloon into the frame being built: situation 0 is the module's
// current one; a character of 60 or more at positions 1..4 is that seat's.
void DrawCallBalloon(int32_t situation, int32_t character, int32_t position);
// The lines of a win's centre balloon for this character made ready ahead
// (a win's first frame would otherwise lay out their glyphs): 1 when any was
// made now, 0 when all were ready.
int PrepareWinBalloonText(int32_t character, int32_t situation);
void SetBalloonSituation(int32_t situation);
// The character a balloon speaks for: 60 or more at a seat position is that
// seat's character; at positions 10 and 20 it is taken as given.
int32_t BalloonCharacter(int32_t character, int32_t position);
// Situation 1 (own riichi), 5 (the other seat's riichi) or 9 (own draw);
// any other repeats the last expression.
void SetSeatExpression(int32_t seat, int32_t situation);
// The reaction picture with the DefeatLines row until the player confirms
// on its button; a closed window ends it with SCENE_QUIT.
void ShowDefeatTalk(int32_t row, int32_t picture);
