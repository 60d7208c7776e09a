// Until the script player exists, opening a script records which script the
// story is in and the chapter a chapter script belongs to; the player will
// parse the file here.
#include "story/script_open.h"

#include "frame/save_slots.h"

void OpenScriptById(int32_t scriptId) {
  int32_t id = scriptId <= 1 ? 1 : scriptId;
  if (id >= 2 && id <= 10) SetStoryChapter(id - 1);
  StoryProgress.scriptId = id;
}
