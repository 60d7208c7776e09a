// The scene loader (see scene_ready.h): the table of what each scene needs,
// and the steps that ready it on the kit's existing workers.
#include "frame/scene_ready.h"

#include <vector>

#include "frame/character_grid.h"
#include "frame/effects.h"
#include "frame/frame_state.h"
#include "frame/image_catalogue.h"
#include "frame/save_screens.h"
#include "frame/scene_entries.h"
#include "frame/settings.h"
#include "frame/sound_playback.h"
#include "platform/kit.h"

namespace {

// What one scene's frames draw and play, named once.
struct SceneNeeds {
  ReadyEntry entry;                // the row's scene (and way in)
  std::vector<int32_t> pictures;   // image catalogue ids, largest first
  std::vector<int32_t> effects;    // effect animations
  std::vector<int32_t> sounds;     // sound effects
  std::vector<int32_t> music;      // music ids
  std::vector<int32_t FontSetHandles::*> fonts;   // faces its text is drawn in
  void (*more)() = nullptr;        // what its own data names (faces, another catalogue's pictures)
  bool filesOnly = false;          // many small pictures, decoded at their first draw
};

std::vector<int32_t> Join(std::vector<int32_t> a, const std::vector<int32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The script screen's pictures, the message window's and the side buttons'
// first: some fifty small ones, which load whole, tens of milliseconds of
// decoding together.
const std::vector<int32_t> kScriptScreen = {
    30,  31,  32,  33,  34,  36,  37,  54,  55,  182, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223,
    224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 123, 124, 154, 237, 238, 239, 191, 192, 193, 194,
    195, 196, 197, 198, 199, 200, 203, 236, 244, 245, 155, 156, 204, 305, 306, 307};

// The table. A row's order is the order its files are read and decoded.
const SceneNeeds kSceneNeeds[] = {
    // READY_TITLE: the background, the logo strip and the seven buttons.
    {READY_TITLE, {2, 176, 166, 167, 143, 168, 157, 144, 18}, {}, {}, {}, {}},
    // READY_STORY_MODE_CHOICE: its background, its caption, its two
    // choices, back.
    {READY_STORY_MODE_CHOICE, {175, 129, 131, 0}, {}, {}, {}, {}},
    // READY_LOAD_PAGE: background, title, panel, items, slot button, back.
    {READY_LOAD_PAGE, {40, 112, 91, 188, 52, 0}, {}, {}, {}, {}},
    // READY_SAVE_PAGE: the same with the save title.
    {READY_SAVE_PAGE, {40, 114, 91, 188, 52, 0}, {}, {}, {}, {}},
    // READY_EXTRAS: background, line, group headers, level cells and
    // buttons, entrances, back, the face's apply button and arrows, the
    // screen mode's cells and buttons.
    {READY_EXTRAS, {20, 28, 21, 22, 23, 24, 0, 27, 190, 25, 19}, {}, {}, {}, {}, ReadyExtrasFaces},
    // READY_EXTRA_SCENARIOS: background, lesson cells and frame, episode
    // frame, back; its music; the offered episodes' faces.
    {READY_EXTRA_SCENARIOS, {182, 307, 308, 177, 0}, {}, {}, {1}, {}, ReadyEpisodeFaces},
    // READY_FREE_MATCH_SETUP: its background, option cells, shop and own
    // character pictures, their frames, the option buttons, start and back.
    {READY_FREE_MATCH_SETUP, {40, 160, 307, 309, 177, 158, 7, 0}, {}, {}, {}, {}},
    // READY_CHARACTER_GRID: the plates, their frames, the caption, the
    // background, the badges, the confirm dialog, the slots' frame and back;
    // the shown slots' faces.
    {READY_CHARACTER_GRID, {178, 179, 180, 181, 182, 285, 310, 177, 0}, {}, {}, {}, {}, ReadyGridFaces},
    // READY_RULES_BOOK: the viewer's back, point sheet, title strip, menu
    // window, topic sheet, the menus' background and figures; its pages'
    // face; the explanation pages' frame, background and titles.
    {READY_RULES_BOOK, {182, 183, 46, 165, 163, 164, 0, 184, 185, 186, 187}, {}, {}, {}, {&FontSetHandles::ruleTextFont},
     ReadyRulesBookPages},
    // READY_HUB: the map, its spots' two sheets, the partner's and the
    // heroine's figures; the map's music.
    {READY_HUB, {126, 127, 128, 172, 173}, {}, {}, {25}, {}},
    // READY_QUIZ: the board, its frames, marks and buttons.
    {READY_QUIZ, {191, 40, 43, 57, 146, 47, 49, 7, 148, 149, 150, 151, 152, 153, 154, 159, 162, 296, 297}, {}, {}, {}, {}},
    // READY_TWO_SEAT_TABLE: the tile sheets, the seats' plates and frames,
    // the talk strips; a win, the calls, a discard, the dice, a sort; the
    // balloons' and plates' faces (the intro's music is the way in's); the
    // win cut-in's overlay, which a quick first win would find unread.
    {READY_TWO_SEAT_TABLE, {191, 192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 236, 263, 264, 268, 286, 154, 295},
     {},
     {8, 10, 11, 12, 13, 14, 23, 24, 35},
     {},
     {&FontSetHandles::panelFont, &FontSetHandles::slotFont}},
    // READY_FOUR_SEAT_TABLE: the same at four seats, with what an episode's
    // table draws too (its plates, life bars, fog and dice).
    {READY_FOUR_SEAT_TABLE, {191, 193, 196, 197, 198, 199, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227,
      228, 229, 230, 231, 232, 233, 237, 239, 259, 260, 108, 263, 269, 286, 154, 194, 201,
      253, 258, 267, 268, 270, 288, 289, 290, 304, 295},
     {},
     {8, 10, 11, 12, 13, 14, 23, 24, 35},
     {},
     {&FontSetHandles::panelFont, &FontSetHandles::slotFont}},
    // READY_ITEM_SCREEN: its page, sheets and hover frame (the intro's
    // dialogs with it), its music and its event chime.
    {READY_ITEM_SCREEN, {204, 254, 255, 256, 257, 6, 27, 265, 266, 286}, {}, {25}, {27}, {}},
    // READY_TWO_SEAT_ROLL: the roll's frames and the dealer's caption.
    {READY_TWO_SEAT_ROLL, {}, {19, 20, 21}, {}, {}, {}},
    // READY_FOUR_SEAT_ROLL.
    {READY_FOUR_SEAT_ROLL, {}, {26, 22, 23, 24, 25}, {}, {}, {}},
    // READY_HAND_END: the win panel and its bands (the draw screen shares
    // them), the draw screen's marks and decide button, the upright tiles a
    // four-seat result lays out, the story opponent's talk frame and its
    // button; the hand end's music.
    {READY_HAND_END, {204, 211, 241, 205, 206, 207, 208, 209, 210, 212, 213, 191, 1, 242, 243, 244, 245, 261, 262, 30, 0},
     {},
     {},
     {28},
     {}},
    // READY_MATCH_END: the standings, and the lost match's continue dialog.
    {READY_MATCH_END, {110, 247, 248, 249, 250, 251, 252, 253, 287, 246, 291, 292, 293}, {}, {}, {}, {}},
    // READY_DEAL_WAIT.
    {READY_DEAL_WAIT, {79}, {}, {}, {}, {}},
    // READY_LESSON_BOARD: the page, the mat, the board and its panels, the
    // riichi stick, the winds, the tile sheets.
    {READY_LESSON_BOARD, {192, 214, 238, 124, 123, 237, 239, 233, 154}, {}, {}, {}, {}},
    // READY_VERSUS_SCREEN: its background, captions and the stage number;
    // the music the story match's event starts under it.
    {READY_VERSUS_SCREEN, {161, 94, 102, 93, 240}, {}, {}, {2}, {}},
    // READY_EVENT_REPLAY: its panel, backdrop, the opponents' frames and
    // faces sheet; its background, the heroine and the faces its buttons
    // show, as the page looks them up.
    {READY_EVENT_REPLAY, {84, 174, 99, 235}, {}, {}, {}, {}, ReadyEventReplayPage},
    // READY_SHOP: its item cells, description panel, sign, money panel,
    // rows and back; its background and keeper as the shop looks them up.
    {READY_SHOP, {234, 84, 85, 89, 88, 0}, {}, {}, {}, {&FontSetHandles::panelFont}, ReadyShopScreen},
    // READY_SHRINE: its message panel, menu and back; its background and
    // keeper; the fortune's faces.
    {READY_SHRINE, {84, 111, 0}, {}, {}, {}, {&FontSetHandles::panelFont, &FontSetHandles::largeFont},
     ReadyShrineScreen},
    // READY_HOME: its menu and back; its background.
    {READY_HOME, {76, 0}, {}, {}, {}, {}, ReadyHomeScreen},
    // READY_INVENTORY: the status page, the item icons, back; the heroine.
    {READY_INVENTORY, {119, 189, 0}, {}, {}, {}, {}, ReadyInventoryScreen},
    // READY_OPPONENTS: the faces sheet, the frames, the panel, back; the
    // background, the host and the faces of the opponents met.
    {READY_OPPONENTS, {235, 99, 84, 0}, {}, {}, {}, {&FontSetHandles::panelFont}, ReadyOpponentChoice},
    // READY_NET_SETUP: the background, the port's and address's digit
    // plates and spinners, the buttons, back and the choice sheet.
    {READY_NET_SETUP, {79, 43, 44, 47, 48, 49, 50, 27, 53, 160, 0}, {}, {}, {}, {&FontSetHandles::panelFont}},
    // READY_BACKLOG: its buttons (the message window's pictures are the
    // script screen's).
    {READY_BACKLOG, {38}, {}, {}, {}, {&FontSetHandles::messageFont}},
    // READY_SCRIPT_SAVE and READY_SCRIPT_LOAD: the page, its slots and
    // its four buttons; the saved slots' pictures.
    {READY_SCRIPT_SAVE, {56, 63, 65, 66, 67, 68}, {}, {}, {}, {&FontSetHandles::slotFont}, ReadySlotThumbnails},
    {READY_SCRIPT_LOAD, {69, 63, 65, 66, 67, 68}, {}, {}, {}, {&FontSetHandles::slotFont}, ReadySlotThumbnails},
    // READY_SOUND_SETTINGS: background, line, group headers, level cells
    // and buttons, back.
    {READY_SOUND_SETTINGS, {20, 19, 28, 21, 22, 23, 25, 0}, {}, {}, {}, {}},
    // READY_SCRIPT_SCREEN: read on the idle frames of a page that leads to
    // a script, so that the frame of the click that opens it reads none.
    {READY_SCRIPT_SCREEN, kScriptScreen, {}, {}, {}, {&FontSetHandles::messageFont}, nullptr, true},
    // READY_MESSAGE_WINDOW: the window, its name plate (not drawn while
    // narration lasts) and its side strips, decoded while the first line's
    // slide plays.
    {READY_MESSAGE_WINDOW, {30, 31, 36, 37}, {}, {}, {}, {&FontSetHandles::messageFont}},
    // READY_LESSON_PAGE: a lesson's page draws its mat, board, tiles and,
    // for a hand's end, the result panel: decoded while a line before the
    // line that raises it is up.
    {READY_LESSON_PAGE, Join({204, 205, 206, 207, 208, 209, 210, 211, 212, 286}, kScriptScreen), {}, {}, {}, {}},
};

// The row of a scene: the table is in the order a reader finds its scenes
// in, not the enum's; a scene without a row needs nothing.
const SceneNeeds* RowOf(ReadyEntry scene) {
  for (const SceneNeeds& n : kSceneNeeds)
    if (n.entry == scene) return &n;
  return nullptr;
}

bool HoldsHandle(int32_t h) { return h != 0 && h != -1; }

constexpr int kFilesPerStep = 6;   // a load hands its file to a worker: a few a step keep the reads from crowding out decodes asked ahead
constexpr int kAsksPerStep = 8;    // handing a large file to a worker is not free either

}  // namespace

ReadyingGets::ReadyingGets() { KitBeginReadying(); }
ReadyingGets::~ReadyingGets() { KitEndReadying(); }

bool ReadyPicture(int32_t id) {
  if (IsDrawingEnabled() == 0) return false;
  const ReadyingGets gets;
  if (ImageHandleOf(id) == 0) {
    LoadCatalogueImage(id);
    return ImageHandleOf(id) != 0;
  }
  return ReadyPictureHandle(ImageHandleOf(id));
}

bool ReadyPictureHandle(int32_t handle) {
  return IsDrawingEnabled() != 0 && HoldsHandle(handle) && DecodeImageAhead(handle) == 1;
}

bool ReadyEffect(int32_t effectId) {
  if (IsDrawingEnabled() == 0) return false;
  const ReadyingGets gets;
  if (IsEffectLoaded(effectId) == 0) {
    LoadNextEffectFrame(effectId);
    return true;
  }
  return DecodeEffectFrameAhead(effectId, 0) == 1;
}

namespace {

bool ReadyStep(ReadyEntry scene, bool filesOnly) {
  const SceneNeeds* row = RowOf(scene);
  if (IsDrawingEnabled() == 0 || row == nullptr) return false;
  const SceneNeeds& n = *row;
  const ReadyingGets gets;
  // Its music and faces first: their workers open them behind these frames.
  for (int32_t m : n.music) ReadyMusic(m);
  for (auto font : n.fonts) PrepareFontToHandle(FontSet.*font);
  if (n.more != nullptr) n.more();
  // The loads, a few a step (their files read on the workers).
  int read = 0;
  for (int32_t id : n.pictures)
    if (ImageHandleOf(id) == 0) {
      LoadCatalogueImage(id);
      if (++read == kFilesPerStep) return true;
    }
  for (int32_t effect : n.effects)
    while (IsEffectLoaded(effect) == 0) {
      LoadNextEffectFrame(effect);
      if (++read == kFilesPerStep) return true;
    }
  for (int32_t sound : n.sounds)
    if (ReadySound(sound) && ++read == kFilesPerStep) return true;
  if (read > 0 || n.filesOnly || filesOnly) return read > 0;
  // Then the decodes, a few a step.
  int asked = 0;
  for (int32_t id : n.pictures)
    if (ReadyPictureHandle(ImageHandleOf(id)) && ++asked == kAsksPerStep) return true;
  for (int32_t effect : n.effects)
    if (DecodeEffectFrameAhead(effect, 0) == 1 && ++asked == kAsksPerStep) return true;
  return asked > 0;
}

}  // namespace

bool ReadySceneStep(ReadyEntry scene) { return ReadyStep(scene, false); }
bool ReadySceneFilesStep(ReadyEntry scene) { return ReadyStep(scene, true); }

bool ReadyScene(ReadyEntry scene) {
  bool worked = false;
  while (ReadySceneStep(scene)) worked = true;
  return worked;
}

void ReadySceneWhileShown(ReadyEntry scene, void (*present)()) {
  if (IsDrawingEnabled() == 0) return;
  do {
    present();
    if (PumpMessages() == -1) return;
  } while (ReadySceneStep(scene));
}
