// Exhaustive draw.
#include "rules/game/exhaustive_draw.h"

ExhaustiveDrawResult gExhaustiveDraw;

// Each stub takes its parameters unnamed, so any arguments are accepted and dropped.
void FillRevealedRow(int32_t, const TileCode*, int32_t, const std::array<TileCode, 16>&) {}
void CollectRevealedHandTwoSeat(int32_t) {}
void SetDrawTenpaiFlag(int32_t, uint8_t) {}
void RunExhaustiveDrawScreen() {}
void DrawExhaustiveDrawScreen() {}
void DrawRevealedHandRow(int32_t, int32_t) {}
void ApplyExhaustiveDrawPayments() {}
void PackDrawResultMessage(int32_t*) {}
// Assigning a value-initialized result puts every field back to its default in one step.
void ResetExhaustiveDraw() { gExhaustiveDraw = ExhaustiveDrawResult{}; }
