// The item screen, the items' effects, the stage rules and events.
//
// Sections
//   1. Helpers
//   2. Item screen and its two pages
//   3. Applying the chosen items
//   4. Stage events and rules
//   5. The event animation player
//   6. Per-match clearing
#include "match/items.h"

#include <array>

#include "frame/asset_catalogues.h"
#include "frame/effects.h"
#include "frame/frame_state.h"
#include "frame/image_buttons.h"
#include "frame/image_catalogue.h"
#include "frame/input_poll.h"
#include "frame/save_slots.h"
#include "frame/sound_playback.h"
#include "match/dice_and_cutins.h"
#include "match/four_seat_play.h"
#include "match/match_state.h"
#include "match/read_ahead.h"
#include "match/skills.h"
#include "match/tile_sprites.h"
#include "netplay/net_match.h"
#include "netplay/net_transport.h"
#include "netplay/netplay_state.h"
#include "platform/kit.h"
#include "rules/call_options.h"
#include "frame/final_standings.h"
#include "rules/kan.h"
#include "rules/match_state.h"
#include "rules/points.h"
#include "rules/yaku.h"

// ---------------------------------------------------------------------------
// 1. Helpers
// ---------------------------------------------------------------------------

namespace {

// Catalogue ids for the item screen's pictures and the fog; the two cells are x offsets on the
// item sheet.
constexpr int32_t kBackground = 204;
constexpr int32_t kHeader = 254;
constexpr int32_t kItemSheet = 255;
constexpr int32_t kChosenOverlay = 256;
constexpr int32_t kHoverFrame = 257;
constexpr int32_t kFogPicture = 290;
constexpr int kConfirmCell = 4000;
constexpr int kKeepStoneCell = 3800;

// Item ids that own a button on the page drawn this frame.
std::array<bool, 20> gShownItem{};

// Ids 3 to 16 map to their x offset among the item sheet's 200 px cells. Any other id gives 0, the
// cell drawn wherever an item cannot be picked.
int ItemCell(int32_t id) {
  constexpr int kCells[17] = {0, 0, 0, 1000, 1800, 600, 1400, 400, 800, 1600, 1200, 200, 2000, 2200, 3400, 3600, 3800};
  return id >= 3 && id <= 16 ? kCells[id] : 0;
}

// Charm kinds 1 to 6 give their cell. Any other kind gives 0, which makes RunItemChoicePage skip
// the charm picture.
int CharmCell(int32_t kind) {
  constexpr int kCells[7] = {0, 1800, 2400, 2600, 2800, 3000, 3200};
  return kind >= 1 && kind <= 6 ? kCells[kind] : 0;
}

bool FourSeats() { return gSeatMode.Read(SeatModeCopy::ITEMS) == SEAT_MODE_FOUR; }

void DrawCell(int srcX, int x, int y) { DrawPicturePart(x, y, srcX, 0, 200, 100, ImageHandleOf(kItemSheet), 1, 0); }

// Shown accepts only ids 0 to 19, the range gShownItem records.
void ItemButton(int x, int y, int32_t id) {
  DrawImageButton(kHoverFrame, x, 200, y, 100, id);
  if (id >= 0 && id < static_cast<int32_t>(gShownItem.size())) gShownItem[id] = true;
}

bool Shown(int32_t id) { return id >= 0 && id < static_cast<int32_t>(gShownItem.size()) && gShownItem[id]; }

// Each flag logs only once per run, however often the bad value comes back.
void LogOnce(bool& logged, const char* what, int32_t value) {
  if (logged) return;
  logged = true;
  WriteLog("%s %d is not one the items know", what, value);
}

}  // namespace

void SetMatchStageId(int32_t stageId) { MatchItemState.stageId = stageId; }

// ---------------------------------------------------------------------------
// 2. Item screen and its two pages
// ---------------------------------------------------------------------------

// The first frame of the match would otherwise read nine files and decode
// the item screen's full-screen background and its sheets all at once. The
// files are read in one step (reading is the small part), the pictures
// decoded one a step, so that a slow machine's few frames still get there.
bool ReadMatchStartAheadStep(int32_t seatMode, int32_t stageId) {
  // Starts reading every picture whose handle is still 0, and reports whether it started any.
  auto readAll = [](const auto& ids) {
    bool read = false;
    for (int32_t id : ids)
      if (ImageHandleOf(id) == 0) {
        LoadCatalogueImage(id);
        read = true;
      }
    return read;
  };
  // Decodes at most one picture: the first with a handle other than 0 or -1 for which
  // DecodeImageAhead answers 1.
  auto decodeOne = [](const auto& ids) {
    for (int32_t id : ids) {
      const int32_t h = ImageHandleOf(id);
      if (h != 0 && h != -1 && DecodeImageAhead(h) == 1) return true;
    }
    return false;
  };
  // The intro pictures are read first, every time. The || chain then stops at the first step that
  // did some work, so one call either reads, decodes one picture or advances the story effects. It
  // returns false only when none of the three had anything left to do.
  const bool read = readAll(kIntroPictures);
  return readAll(kItemScreenPictures) || read || decodeOne(kItemScreenPictures) || decodeOne(kIntroPictures) ||
         ReadStoryStartEffectsStep(seatMode, stageId);
}


void PrepareItemScreen() {
  MatchItemStateRecord& s = MatchItemState;
  // Only chosen[22..39] are cleared; entries below 22 keep their values. Resetting the event latch
  // lets this match play one event.
  for (int i = 22; i < 40; ++i) s.chosen[i] = 0;
  s.owned[ITEM_OWNED_EVENT_PLAYED] = 0;
  for (int32_t id : kItemScreenPictures) LoadCatalogueImage(id);
  PlayBgm(27);
  FrameInput.hoveredButton = 0;
  if (StoryProgress.items[SLOT_ITEM_EXTRA_HAN] == 1) s.owned[ITEM_EXTRA_HAN] = 1;
  // Saved items 2 to 14 map to owned ids 4 to 16.
  for (int32_t n = 2; n <= 14; ++n)
    if (GetItemOwned(n) == 1) s.owned[n + 2] = 1;
  // A player who owns a magic stone sees the stone page before the choice page.
  MatchSubState = s.owned[ITEM_MAGIC_STONE] == 1 ? MATCH_MAGIC_STONE : MATCH_ITEM_CHOICE;
}

void RunItemScreenFrame() {
  MatchItemState.screenPage = ItemScreenPage;
  FrameInput.event = INPUT_NONE;
  PollInputEvent();
  // The key cursor gets sixteen buttons, whichever page is drawn.
  FrameInput.buttonCount = 16;
  MoveKeyCursor();
  ClearDrawTarget();
  GetMousePosition(&FrameInput.mouseX, &FrameInput.mouseY);
  if (FrameInput.event == INPUT_CLICK) FrameInput.event = INPUT_CONFIRM;
  // Cleared before the page draws, so Shown reflects only the buttons drawn in this frame.
  gShownItem.fill(false);
  if (ItemScreenPage == 2) {
    RunMagicStonePage();
  } else {
    RunItemChoicePage();
  }
  // A dialog opened by the page may have quit the scene; in that case nothing more is drawn.
  if (SceneId == SCENE_QUIT) return;
  // In a story match, each item-screen frame also advances the start effects' read-ahead by one
  // step.
  if (MatchItemState.owned[ITEM_OWNED_STORY_MATCH] == 1)
    ReadStoryStartEffectsStep(FourSeats() ? SEAT_MODE_FOUR : SEAT_MODE_TWO, MatchItemState.stageId);
  DrawMouseCursor();
  PresentMatchFrame();
}

void RunMagicStonePage() {
  DrawPicture(0, 0, ImageHandleOf(kBackground), 0);
  DrawPicturePart(0, 30, 0, 0, 800, 100, ImageHandleOf(kHeader), 1, 0);
  struct Entry {
    int32_t id;
    int x, y;
  };
  constexpr Entry kEntries[] = {{3, 100, 150}, {4, 300, 150}, {5, 500, 150},  {6, 100, 250}, {7, 300, 250},
                                {8, 500, 250}, {9, 100, 350}, {11, 300, 350}, {12, 500, 350}, {13, 100, 450}};
  const MatchItemStateRecord& s = MatchItemState;
  for (const Entry& e : kEntries) {
    // An item already owned shows the blank cell and gets no button, so the stone cannot be spent
    // on it.
    if (s.owned[e.id] == 1) {
      DrawCell(0, e.x, e.y);
      continue;
    }
    DrawCell(ItemCell(e.id), e.x, e.y);
    ItemButton(e.x, e.y, e.id);
  }
  // The keep-stone button is always shown.
  constexpr int32_t kKeepStone = 14;
  DrawCell(kKeepStoneCell, 300, 450);
  ItemButton(300, 450, kKeepStone);

  if (FrameInput.event != INPUT_CONFIRM) return;
  const int32_t id = FrameInput.hoveredButton;
  // Spending the stone swaps it for the item. Keeping it goes to the choice page with the stone
  // still owned. Either way, the page turns only for a button drawn in this frame.
  if (Shown(id) && id >= 3 && id <= 13) {
    MatchItemState.owned[ITEM_MAGIC_STONE] = 0;
    MatchItemState.owned[id] = 1;
    ItemScreenPage = 1;
  } else if (Shown(id) && id == kKeepStone) {
    ItemScreenPage = 1;
  }
  // The event and the hover are cleared after any confirm, so the next frame does not act on it
  // again.
  FrameInput.event = INPUT_NONE;
  FrameInput.hoveredButton = 0;
}

void DrawItemCell(int srcX, int y, int x, int32_t position) {
  // The caller passes id - 2 as position, so this cell is for item position + 2.
  const int32_t id = position + 2;
  const bool owned = id >= 3 && id <= 16 && MatchItemState.owned[id] == 1;
  // An item that is not owned draws cell 0. The chosen overlay is always drawn: cell 200 for a
  // chosen item, cell 0 otherwise.
  DrawCell(owned ? srcX : 0, x, y);
  const int overlay = id >= 0 && id < 40 && MatchItemState.chosen[id] == 1 ? 200 : 0;
  DrawPicturePart(x, y, overlay, 0, 200, 100, ImageHandleOf(kChosenOverlay), 1, 0);
}

void RunItemChoicePage() {
  MatchItemStateRecord& s = MatchItemState;
  DrawPicture(0, 0, ImageHandleOf(kBackground), 0);
  DrawPicturePart(0, 30, 0, 100, 800, 100, ImageHandleOf(kHeader), 1, 0);
  // Four cells to a row, each 200 px wide and 100 px high, starting at y 150: id 3 sits at (0,
  // 150) and id 8 at (200, 250).
  auto cellX = [](int32_t id) { return 200 * ((id - 3) % 4); };
  auto cellY = [](int32_t id) { return 150 + 100 * ((id - 3) / 4); };
  for (int32_t id = 3; id <= 17; ++id) DrawItemCell(ItemCell(id), cellY(id), cellX(id), id - 2);
  DrawCell(kConfirmCell, 600, 450);
  for (int32_t id = 3; id <= 16; ++id)
    if (id != ITEM_MAGIC_STONE && s.owned[id] == 1) ItemButton(cellX(id), cellY(id), id);
  // The charm's picture depends on the story's charm kind and is drawn over the charm's cell.
  if (s.owned[ITEM_STACKING_CHARM] == 1 && CharmCell(StoryProgress.charmKind) != 0)
    DrawCell(CharmCell(StoryProgress.charmKind), cellX(ITEM_STACKING_CHARM), cellY(ITEM_STACKING_CHARM));
  ItemButton(600, 450, ITEM_CONFIRM_BUTTON);

  // With the skip flag set, the page confirms itself at once.
  if (s.chosen[ITEM_CHOSEN_SKIP_CHOICE] == 1) {
    FrameInput.event = INPUT_CONFIRM;
    FrameInput.hoveredButton = ITEM_CONFIRM_BUTTON;
  }
  if (FrameInput.event != INPUT_CONFIRM) return;
  const int32_t id = FrameInput.hoveredButton;
  if (!Shown(id)) return;
  if (id >= 3 && id <= 17) {
    // A chosen item stays chosen; clicking it again changes nothing.
    s.chosen[id] = 1;
    return;
  }
  if (id != ITEM_CONFIRM_BUTTON) return;
  ApplyChosenItems();
  // A window closed in the start exchange ends the confirm there.
  if (SceneId == SCENE_QUIT) return;
  // Stage events come before the dice and the stage rules, and only in story matches without the
  // no-stage-events flag.
  const bool story = s.owned[ITEM_OWNED_STORY_MATCH] == 1;
  if (story && s.owned[ITEM_OWNED_NO_STAGE_EVENTS] == 0) TriggerStageEvents(s.stageId);
  // The dice are rolled only in story matches, but the stage rules apply to every match.
  if (FourSeats()) {
    if (story) RollDiceFourSeat();
    ApplyStageRules();
    MatchSubState = MATCH_NEW_HAND_FOUR_SEAT;
  } else {
    if (story) RollDiceTwoSeat();
    ApplyStageRules();
    MatchSubState = MATCH_NEW_HAND_TWO_SEAT;
  }
  FrameInput.event = INPUT_NONE;
  FrameInput.hoveredButton = 0;
}

// ---------------------------------------------------------------------------
// 3. Applying the chosen items
// ---------------------------------------------------------------------------

namespace {

void SendItemEffect(int32_t kind) {
  // The record is reset first, so no field from an earlier message goes out with this one.
  NetShortMessage = NetShortMessageRecord{};
  NetShortMessage.code = NET_ITEM_EFFECT;
  NetShortMessage.f[0] = kind;
  SendShortMessage();
}

// Turns on the skills menu and one skill on both the two-seat and the four-seat tables. Hand swap
// and take discard use their four-seat ids on the four-seat side.
void SkillButtons(int32_t twoSeatOption, int32_t fourSeatOption) {
  gTwoSeatTurnOptions[TURN_OPTION_SKILL_MENU] = 1;
  gTwoSeatTurnOptions[twoSeatOption] = 1;
  gFourSeat.options[TURN_OPTION_SKILL_MENU] = 1;
  gFourSeat.options[fourSeatOption] = 1;
}

void ApplyNetworkItems() {
  const MatchItemStateRecord& s = MatchItemState;
  // The host fills seat 1 of the network effect table and the client seat 2.
  const bool host = s.netHost == 1;
  auto& own = NetTwoSeat.itemEffects;
  // Only the client sends the extra han; the host keeps the flag that ApplyChosenItems set.
  if (s.chosen[ITEM_EXTRA_HAN] && !host) SendItemEffect(NET_EFFECT_EXTRA_HAN);
  if (s.chosen[ITEM_STACKING_CHARM]) {
    // The host starts the redeal itself, while the client asks the host for it.
    if (host) {
      NetMatchFlags.redeal = 1;
      gSkills.redealRequest = 1;
      gSkills.redealSeat = 1;
    } else {
      SendItemEffect(NET_EFFECT_STACKING_CHARM);
    }
  }
  // The kan, last-tile and wanted-tile draws are played on both sides'
  // tables: the peer is told of them whichever side chose them.
  if (s.chosen[ITEM_KAN_WANTED_TILE]) SendItemEffect(NET_EFFECT_KAN_WANTED_TILE);
  if (s.chosen[ITEM_FOG]) {
    LoadCatalogueImage(kFogPicture);
    SendItemEffect(NET_EFFECT_FOG);
  }
  // The host scores the dora change; the client's result screen makes the
  // same change for the host's winning hand, so it is told too.
  if (s.chosen[ITEM_DORA_CHANGE]) {
    // Only the host marks the change in its own table, but both sides send the message.
    if (host) own[1][NET_EFFECT_DORA_CHANGE] = 1;
    SendItemEffect(NET_EFFECT_DORA_CHANGE);
  }
  // The last-tile and wanted-draw flags are kept per network seat.
  if (s.chosen[ITEM_LAST_TILE_WIN]) {
    own[host ? 1 : 2][NET_EFFECT_LAST_TILE_WIN] = 1;
    SendItemEffect(NET_EFFECT_LAST_TILE_WIN);
  }
  if (s.chosen[ITEM_IPPATSU_STICK]) {
    own[host ? 1 : 2][NET_EFFECT_IPPATSU_STICK] = 1;
    SendItemEffect(NET_EFFECT_IPPATSU_STICK);
  }
  constexpr std::array<std::pair<int32_t, int32_t>, 4> kSkills = {{{ITEM_NO_EXCHANGE, NET_OPTION_NO_EXCHANGE},
                                                                   {ITEM_PEEK, NET_OPTION_PEEK},
                                                                   {ITEM_HAND_SWAP, NET_OPTION_HAND_SWAP},
                                                                   {ITEM_TAKE_DISCARD, NET_OPTION_TAKE_DISCARD}}};
  for (auto [item, option] : kSkills) {
    if (s.chosen[item] != 1) continue;
    SetNetTwoSeatTurnOption(NET_OPTION_SKILLS, 1);
    SetNetTwoSeatTurnOption(option, 1);
  }
  // The network engine draws the kan item's wanted tile itself, on both
  // tables alike (the waits worked out afresh), not the rules' own way.
  own[host ? 1 : 2][3] = s.chosen[ITEM_KAN_WANTED_TILE] ? 1 : own[host ? 1 : 2][3];
  gKanModule.kanSkill[1] = 0;
  // The transport re-sends it until the peer acknowledges.
  SendShortMessageCode(NET_ITEMS_DONE);
  // The match then waits for the peer's items.
  NetMatchState = NET_MATCH_WAIT_ITEMS;
}

}  // namespace

void ApplyChosenItems() {
  const MatchItemStateRecord& s = MatchItemState;
  const bool four = FourSeats();
  // Each chosen item sets its flag on the local tables, and flags for unchosen items are left
  // alone. Old scoring is the exception: it is written either way.
  if (s.chosen[ITEM_EXTRA_HAN]) gYakuInputs.itemYaku = 1;
  if (s.chosen[ITEM_STACKING_CHARM]) {
    gSkills.requestedKind = 6;
    gFourSeat.stackedWall = 1;
    // Seat 1 is the one that gets the stacked hand.
    gFourSeat.stackedHand[1] = 1;
    // The charm shapes the first hand too: the hand the match start dealt
    // is dealt again at once from the stacked wall.
    if (four && s.netMatch == 0) DealFourSeatHand();
  }
  if (s.chosen[ITEM_KAN_WANTED_TILE]) gKanModule.kanSkill[1] = 1;
  if (s.chosen[ITEM_FOG]) gCallModule.fog[1] = 1;
  // In this function, the dora change and the ippatsu stick apply only to two-seat matches.
  if (s.chosen[ITEM_DORA_CHANGE] && !four) gTwoSeatHand.doraChange[1] = 1;
  if (s.chosen[ITEM_IPPATSU_STICK] && !four) gTwoSeatHand.skillDraw[1] = 1;
  if (s.chosen[ITEM_START_EXCHANGE]) {
    gSkills.dialogPage = DIALOG_CONFIRM;
    gSkills.dialogSeatMode = four ? SEAT_MODE_FOUR : SEAT_MODE_TWO;
    // The exchange dialog runs before the skill buttons and old scoring are set, so quitting
    // inside it leaves them unset.
    RunItemDialog();
    if (SceneId == SCENE_QUIT) return;
  }
  if (s.chosen[ITEM_NO_EXCHANGE]) SkillButtons(TURN_OPTION_NO_EXCHANGE, TURN_OPTION_NO_EXCHANGE);
  if (s.chosen[ITEM_PEEK]) SkillButtons(TURN_OPTION_PEEK, TURN_OPTION_PEEK);
  if (s.chosen[ITEM_HAND_SWAP]) SkillButtons(TURN_OPTION_HAND_SWAP, TURN_OPTION_HAND_SWAP_FOUR_SEAT);
  if (s.chosen[ITEM_TAKE_DISCARD]) SkillButtons(TURN_OPTION_TAKE_DISCARD, TURN_OPTION_TAKE_DISCARD_FOUR_SEAT);
  const uint8_t oldScoring = s.chosen[ITEM_OLD_SCORING] == 1 ? 1 : 0;
  gHandValue.formulaScoring = oldScoring;
  gHandValue.formulaSeat[1] = oldScoring;
  // The network items come last: they clear the kan flag set above and pass the kan item to the
  // network engine instead.
  if (s.netMatch == 1) ApplyNetworkItems();
}

// ---------------------------------------------------------------------------
// 4. Stage events and rules
// ---------------------------------------------------------------------------

void PlayEventOnce(int32_t extraDelayMs, int32_t effect, int32_t lastFrame) {
  // A single latch serves every event: once one animation has played, later calls do nothing.
  // PrepareItemScreen and ResetMatchItemEffects clear it.
  uint8_t& played = MatchItemState.owned[ITEM_OWNED_EVENT_PLAYED];
  if (played) return;
  played = 1;
  PlayEffectAnimation(extraDelayMs, effect, lastFrame);
}

void TriggerStageEvents(int32_t stageId) {
  MatchItemStateRecord& s = MatchItemState;
  static bool loggedStage = false;
  static bool loggedEpisode = false;
  // Stages 1 to 9 and episodes 1 to 5 set their event flags, which RunLastDrawSkills and the
  // episode hooks below read.
  if (stageId >= 1 && stageId <= 9) s.chosen[ITEM_CHOSEN_STAGE_EVENT + stageId] = 1;
  const int32_t episode = s.specialEpisodeCopy;
  if (episode >= 1 && episode <= 5) {
    s.chosen[ITEM_CHOSEN_EPISODE_EVENT + episode] = 1;
  } else if (episode != 0) {
    LogOnce(loggedEpisode, "special episode", episode);
  }
  switch (stageId) {
    case 1:
      // The sound is gated by the same latch, so it plays only together with the animation.
      if (!s.owned[ITEM_OWNED_EVENT_PLAYED]) PlaySoundEffect(25);
      PlayEventOnce(50, 17, 15);
      break;
    case 2: PlayEventOnce(30, 10, 45); break;
    case 3: gKanModule.kanSkill[2] = 1; break;
    case 4: PlayEventOnce(30, 13, 15); break;
    case 5: gTwoSeatHand.doraChange[2] = 1; break;
    case 7: gTwoSeatHand.skillDraw[2] = 1; break;
    case 8:
      gSpecialCopyRule.Own(SpecialCopyRuleCopy::TWO_SEAT_TURN) = 1;
      PlayEventOnce(10, 16, 29);
      break;
    default:
      // Stages 0, 6 and 9 to 13 have no event here; only ids outside 0 to 13 are logged.
      if (stageId < 0 || stageId > 13) LogOnce(loggedStage, "stage", stageId);
      break;
  }
  // Episode 3's sound always plays, but its animation shares the latch, so after a stage animation
  // only the sound is heard.
  if (episode == 3) {
    PlaySoundEffect(35);
    PlayEventOnce(10, 55, 29);
  }
  if (episode == 4) gTwoSeatTurnOptions[TURN_OPTION_RIVER_WIN] = 1;
}

void ApplyStageRules() {
  switch (MatchItemState.stageId) {
    case 1: gYakuInputs.itemYaku = 1; break;
    case 2:
      // Stage 2 stacks the wall for seat 3.
      gFourSeat.stackedWall = 1;
      gFourSeat.stackedHand[3] = 1;
      gSkills.requestedKind = 6;
      gStandings.stageFlagA = 1;
      break;
    case 4:
      gCallModule.fog[3] = 1;
      // riverFog makes the table draw the fog over the top river, and its picture is loaded here.
      gFourSeat.riverFog = 1;
      LoadCatalogueImage(kFogPicture);
      gStandings.stageFlagB = 1;
      break;
    case 5: gTwoSeatHand.doraChange[2] = 1; break;
    case 7: gTwoSeatHand.skillDraw[2] = 1; break;
    case 8: BroadcastSpecialCopyRule(1); break;
    default: break;
  }
}

void RunLastDrawSkills() {
  const MatchItemStateRecord& s = MatchItemState;
  const int32_t seat = gActingSeat.Read(ActingSeatCopy::SKILLS);
  // Only exactly 35 discards counts as the last draw; any other count does nothing for stage 6.
  const bool atLastDraw = gDiscardCount.Read(DiscardCountCopy::SKILLS) == 35;
  // Stage 6 gives seat 2 its winning tile once, and only then takes the latch.
  if (seat == 2 && s.stageId == 6 && s.chosen[ITEM_CHOSEN_STAGE_EVENT + 6] && !s.owned[ITEM_OWNED_EVENT_PLAYED] &&
      atLastDraw) {
    TakeSureWinLastTile(2);
    MatchItemState.owned[ITEM_OWNED_EVENT_PLAYED] = 1;
  }
  // Seat 1's last-tile item has no latch, so it acts on every call that meets these conditions.
  if (seat == 1 && s.chosen[ITEM_LAST_TILE_WIN] == 1) TakeSureWinLastTile(1);
}

void PlayStageRiichiEvent() {
  // Episode 1's riichi animation goes through the shared latch like every other event.
  if (MatchItemState.chosen[ITEM_CHOSEN_EPISODE_EVENT + 1] == 1) PlayEventOnce(45, 53, 45);
}

void PlayEpisodeCallEvent() {
  const MatchItemStateRecord& s = MatchItemState;
  // Once any event has taken the latch, nothing happens here, not even the binding.
  if (s.chosen[ITEM_CHOSEN_EPISODE_EVENT + 2] != 1 || s.owned[ITEM_OWNED_EVENT_PLAYED]) return;
  PlayEventOnce(45, 51, 45);
  gTwoSeatTurnOptions[TURN_OPTION_SEAT1_BOUND] = 1;
  // Seat 1's countdown starts at 4.
  gTwoSeatHand.noExchangeCountdown = 4;
}

// ---------------------------------------------------------------------------
// 5. The event animation player
// ---------------------------------------------------------------------------

namespace {

void PlayEffectSoundCue(int32_t effect, int k) {
  struct Cue {
    int32_t effect;
    int frame;
    int32_t sound;
  };
  constexpr Cue kCues[] = {
      {9, 3, 28},   {9, 35, 14},  {10, 3, 26},  {10, 6, 26},  {10, 12, 26}, {10, 18, 26}, {10, 27, 26},
      {10, 35, 27}, {12, 1, 31},  {15, 1, 31},  {18, 1, 31},  {13, 1, 29},  {16, 3, 32},  {16, 6, 32},
      {16, 9, 32},  {16, 18, 32}, {16, 21, 32}, {16, 24, 32}, {16, 28, 31}, {41, 1, 30},  {53, 1, 33},
      {53, 20, 31}, {53, 44, 34},
  };
  // Frames without a matching cue stay silent.
  for (const Cue& c : kCues)
    if (c.effect == effect && c.frame == k) PlaySoundEffect(c.sound);
}

}  // namespace

void PlayEffectAnimation(int32_t extraDelayMs, int32_t effect, int32_t lastFrame) {
  // Frames run from 0 to lastFrame inclusive, clamped to the last slot, and each frame waits
  // extraDelayMs + 10 ms.
  if (lastFrame >= kEffectFrameSlots) lastFrame = kEffectFrameSlots - 1;
  for (int k = 0; k <= lastFrame; ++k) {
    ClearDrawTarget();
    DrawEffectFrame(effect, k, 0, lastFrame, 1);
    PlayEffectSoundCue(effect, k);
    PresentMatchFrame();
    // A -1 from the wait or from the message pump stops the animation at once and returns before
    // LetEffectPixelsGo.
    if (WaitMilliseconds(extraDelayMs + 10) == -1 || PumpMessages() == -1) return;
  }
  LetEffectPixelsGo(effect);
}

// ---------------------------------------------------------------------------
// 6. Per-match clearing
// ---------------------------------------------------------------------------

void ResetMatchItemEffects() {
  // Both ranges are inclusive, so every option id between the bounds is cleared.
  for (int id = TURN_OPTION_SKILL_MENU; id <= TURN_OPTION_RIVER_WIN_TAKEN; ++id) gTwoSeatTurnOptions[id] = 0;
  for (int id = TURN_OPTION_SKILL_MENU; id <= TURN_OPTION_TAKE_DISCARD_FOUR_SEAT; ++id) gFourSeat.options[id] = 0;
  gKanModule.kanSkill = SeatBytes{};
  gCallModule.fog = SeatBytes{};
  gTwoSeatHand.skillDraw = SeatBytes{};
  gTwoSeatHand.doraChange = SeatBytes{};
  gTwoSeatHand.noExchangeCountdown = 0;
  // The special-copy rule is switched off by a broadcast rather than by setting a single copy.
  BroadcastSpecialCopyRule(0);
  gFourSeat.riverFog = 0;
  gFourSeat.stackedWall = 0;
  gFourSeat.stackedHand = SeatBytes{};
  gSkills.requestedKind = 0;
  gYakuInputs.itemYaku = 0;
  gHandValue.formulaScoring = 0;
  gHandValue.formulaSeat = SeatBytes{};
  gStandings.stageFlagA = 0;
  gStandings.stageFlagB = 0;
  // The event latch is cleared as well, so the next match can play an event.
  MatchItemState.owned[ITEM_OWNED_EVENT_PLAYED] = 0;
}
