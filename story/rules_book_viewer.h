// The rules viewer opened from the title's rules entry: four topic menus
// under a top menu, a page showing one explanation picture, and a text page
// that types a topic of the rules book line by line.
#pragma once

#include <cstdint>

enum RulesViewerPage : int32_t {
  RULES_TOP_MENU = 1,
  RULES_MENU_2 = 2,
  RULES_MENU_3 = 3,
  RULES_MENU_4 = 4,
  RULES_MENU_5 = 5,
  RULES_PICTURE_PAGE = 6,
  RULES_TEXT_PAGE = 7,
};

struct RulesViewerStateRecord {
  int32_t viewerPage = RULES_TOP_MENU;
  int32_t returnPage = RULES_TOP_MENU;  // the menu the picture and text pages go back to
  uint8_t leaveRequested = 0;
  int32_t pictureHandle = 0;
  int32_t bookPage = 0;
  int32_t bookLine = 0;                 // line being typed on bookPage
  int32_t titleIndex = 0;               // title cell of the topic
  int32_t typeY = 90;                   // y of the line being typed
  int32_t rowTyped[4] = {};             // bytes shown so far of each row of the line
  int32_t typedCount = 0;               // typing steps done for the line
  uint8_t lineTyping = 1;               // advances wait while the line is typed
  uint8_t chapterEndPending = 0;        // the next advance goes back to the menu
  int32_t keyCopy = 0;                  // the keyboard's copy of the hovered id
};
extern RulesViewerStateRecord RulesViewerState;

// The viewer's loop; leaves with SCENE_TITLE, or SCENE_QUIT on a window close.
void RunRulesBookViewer();
// The explanation pages every topic page draws (its frame, background and
// titles): the scene loader's READY_RULES_BOOK asks for them with the
// viewer's own pictures while the button that opens it is lit.
void ReadyRulesBookPages();

// One frame of the viewer (input, the page, leaving, pump, cursor, present);
// false once it has left. The viewer's start must have run.
void StartRulesBookViewer();
bool RunRulesBookViewerFrame();

// One frame of each page.
void RunRulesTopMenu();
void RunRulesMenu2();
void RunRulesMenu3();
void RunRulesMenu4();
void RunRulesMenu5();
void RunRulesPicturePage();
void RunRulesTextPage(int titleIndex, int bookPage);
