// kit_movie.cpp - Ogg Theora movies played as images.
#include "platform/kit.h"
#include "platform/kit_internal.h"

int KitOpenMovieImage(int, std::vector<unsigned char>&&, int&, int&) { return -1; }
void KitUpdateMovieImage(int) {}
void KitCloseMovieImage(int) {}
void KitMovieShutdown() {}

int PlayImageMovie(int, int, int) { return -1; }
int PauseImageMovie(int, int) { return -1; }
int IsImageMoviePlaying(int) { return -1; }
int SetImageMovieVolume(int, int) { return -1; }
int GetImageMovieVolume(int) { return -1; }
