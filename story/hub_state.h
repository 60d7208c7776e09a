// The adventure hub's global records: which of its screens runs, its flags,
// the two sisters walking on the map, the opponent choice, and the text
// panels that the hub, the shop and the shrine show.
//
// Sections
//   1. Text panels
//   2. Hub screens and flags
//   3. Map walker
//   4. Screens (one frame each; the hub loop clears and presents)
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// 1. Text panels
// ---------------------------------------------------------------------------

// Up to four zero-ended Shift-JIS lines of a shop, shrine or opponent panel.
struct TextPanelRecord {
  char lines[4][50];
  int32_t count;
};

constexpr int kOpponentDescriptions = 12;
constexpr int kShopTexts = 15;
constexpr int kShrineTexts = 11;
extern const TextPanelRecord OpponentDescriptionTable[kOpponentDescriptions];
extern const TextPanelRecord EventReplayCommentTable[kOpponentDescriptions];
extern const TextPanelRecord ShopTable[kShopTexts];
extern const TextPanelRecord ShrineTable[kShrineTexts];

// ---------------------------------------------------------------------------
// 2. Hub screens and flags
// ---------------------------------------------------------------------------

enum HubStateValue : int32_t {
  HUB_MAP = 1,
  HUB_SHOP = 2,
  HUB_HOME = 3,
  HUB_SHRINE = 4,
  HUB_OPPONENTS = 5,
  HUB_INVENTORY = 6,
};
extern int32_t HubState;

struct HubFlags {
  uint8_t scriptStarted = 0;   // a screen started a story script
  uint8_t quit = 0;            // back to the title
  uint8_t matchReady = 0;      // the story match launch found the match ready
  uint8_t tick = 0;            // this frame's one-second test of the launch
  uint8_t opponentChoice = 0;  // the last story match was picked in the opponent choice
  int32_t hubEntry = 0;        // the opponent entry the hub loop launches
  uint8_t endingRefused = 0;   // the ending script could not be opened: the home tries again next visit
};
extern HubFlags gHubFlags;

// The launching flag: set when the opponent choice starts a match, cleared
// when the hub hands the ready match over and when that match returns here.
extern uint8_t HubMatchPending;

// The hub's copy of the story load mode (1: preload the match pictures and
// wait for them before a story match).
extern uint8_t HubStoryLoadMode;

// The description the opponent choice shows (kept between visits) and the
// message the shrine shows (kept between visits).
extern int32_t OpponentDescriptionShown;
extern int32_t ShrineMessageShown;

// ---------------------------------------------------------------------------
// 3. Map walker
// ---------------------------------------------------------------------------

struct MapWalker {
  int32_t x = 0;           // where the figures stand; never reset
  int32_t y = 0;
  int32_t lastArrivalX = 0;
  int32_t lastArrivalY = 0;
  int32_t targetSpot = 0;  // spot id walked to, 0 none
  int32_t targetX = 0;
  int32_t targetY = 0;
  int32_t animation = 0;   // 0..30
};
extern MapWalker gMapWalker;

// ---------------------------------------------------------------------------
// 4. Screens
// ---------------------------------------------------------------------------

// SCENE_HUB: runs the hub's own frames until it hands over.
void RunAdventureHub();
// The hub one frame at a time (RunAdventureHub is these in a loop): Begin on
// entry, then Frame until it answers false (the scene was handed over).
void BeginAdventureHub();
bool AdventureHubFrame();

void RunAdventureMap();
void RunHomeScreen();
void RunInventoryScreen();
void RunOpponentChoice();
void RunShrineScreen();

void SetMapWalkTarget();
void StepMapWalker();
void DrawMapWalker();
void DrawOpponentButtons();
void DrawOpponentDescription();
// The panel of the grid cell under the pointer from a twelve-entry table
// (the opponent descriptions, the event replay's comments); both share the
// entry shown.
void DrawOpponentPanel(const TextPanelRecord* table);
// Whether the opponent grid draws button 4..16 now.
bool OpponentButtonShown(int32_t id);
// The faces the opponents' buttons show at that chapter, readied (scene loader).
void ReadyOpponentButtonFaces(int32_t chapter);
// A hub screen's background (0: none), looked up in the picture kind in
// force as the screen does, and its keeper's standing picture (0: none),
// readied (scene loader).
void ReadyHubScreenPictures(int32_t background, int32_t keeper);
void DrawShrineMessage();

// Starts chapter 1..9 from its map spot (the hub then leaves to the script);
// false when its script cannot be opened.
bool StartChapterFromMap(int32_t chapter);

// The story chapter and money into every copy the story, hub and match keep.
void SetStoryChapterEverywhere(int32_t chapter);
void SetStoryMoneyEverywhere(int32_t money);

// Start-of-run values of everything above (tests).
void ResetHubState();
