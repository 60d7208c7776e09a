// Stand-in for the lesson pages a lesson script raises with its page
// command: until the lesson boards exist a raised page draws nothing.
#include "story/script_state.h"

void DrawLessonPage(int32_t) {}
