// Scene and page handlers and services that the frame reaches in other
// areas (story, hub, quiz, episodes, extras, network, the match, the
// character grid and free-match set-up, the gallery). They are declared here
// so the frame's dispatch and title pages need no header of each area.
#pragma once

#include <cstdint>

// Scene handlers reached by DispatchScene.
void RunMatchScene();           // scene 2: one step per call
void RunScriptScene();          // scene 3: own loop while ScriptActive
void RunAdventureHub();         // scene 4: own loop
void RunQuizScene();            // scene 7: one problem per call
void RunNetSetupScene();        // scene 8: one frame per call
void RunNetMatchScene();        // scene 9: one step per call
void LeaveNetLinkOnQuit();      // a network match's close notice as the game ends
void RunEpisodeMatchScene();    // scene 10: one step per call
void RunExtraScenarioSelect();  // scene 11: own loop

// Title pages and entries.
void RunCharacterGrid();        // MENU_CHARACTER_GRID, one frame
void RunFreeMatchSetup();       // MENU_FREE_MATCH_SETUP, own loop
void RunGallery();              // MENU_GALLERY, own loop
void RunEventReplayScreen();    // MENU_EVENT_REPLAY, one frame
void RunStoryModeChoice();      // MENU_STORY_MODE, one frame
void OpenStoryModeChoice();     // new story: prepares the mode choice page
void RunRulesBookViewer();      // rules explanation: own loop, back to the title
void ReadyRulesBookPages();     // its topic pages' pictures, for the scene loader
void OpenExtraScenarioSelect();  // extra scenarios: money, unlocks, then the select screen
void ReadyEpisodeFaces();        // its episodes' faces, for the scene loader
void ReadyEventReplayPage();     // its background, standing picture and buttons' faces, for the scene loader
// The hub's screens' backgrounds, keepers and faces as each screen looks
// them up, for the scene loader.
void ReadyShopScreen();
void ReadyShrineScreen();
void ReadyHomeScreen();
void ReadyInventoryScreen();
void ReadyOpponentChoice();

// The background a script's first slide starts from, read and decoded
// ahead while what leads to it is up (`addonPictures`: an extra
// scenario's, from the add-on pictures).
void ReadyScriptStart(bool addonPictures);

// Script loading.
void LoadRulesBook();           // reads txt\tsetu.txt from DataFileStream, closes it
void ClearScriptTables();
void ParseScriptFile();         // reads the script in DataFileStream, closes it
void StartScriptPlayback();

// The script scene's screen: kind 1 current music id, kind 2 current
// background picture handle, else 0.
int32_t GetScriptScreenValue(int32_t kind);

// Story values the short title page writes.
void SetSpecialEpisodeCopies(int32_t value);  // the three SpecialEpisode copies
void SetStoryLoadModeCopies(uint8_t value);   // the four StoryLoadMode copies
