// Chapters whose page sets are still to come: their lesson scripts play
// with the lesson area empty (and the plain background where the chapter
// has one) rather than with a board left over from another lesson.
#include "lessons/lesson_board.h"

namespace {

void EmptyPage(LessonPageId page, int32_t backgroundPicture) {
  LessonBoardMode = BOARD_NONE;
  if (page == LESSON_PAGE_BACKGROUND && backgroundPicture != 0) DrawLessonPicture(backgroundPicture);
}

}  // namespace

void DrawLessonPageSeating(LessonPageId page) { EmptyPage(page, LESSON_PIC_PAGE); }
