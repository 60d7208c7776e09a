// kit_stubs.cpp - operations not yet written; each fails with -1.
#include <cstdarg>
#include <cstdlib>

#include "platform/kit.h"
#include "platform/kit_internal.h"

int SetScreenMode(int, int, int, int) { return -1; }
int ChangeWindowMode(int) { return -1; }
int SetWindowTitle(const char*) { return -1; }
int SetWindowIconResource(int) { return -1; }
int SetRunWhenInactive(int) { return -1; }
int ShowMouseCursor(int) { return -1; }
int InitializeKit() { return -1; }
int ShutdownKit() { return -1; }
int PumpMessages() { return -1; }
int SelectDrawTarget(int) { return -1; }
int ClearDrawTarget(const KitRect*) { return -1; }
int PresentFrame() { return -1; }
int SetClipRect(int, int, int, int) { return -1; }
int SaveDrawScreen(int, int, int, int, const char*, int, int, int, int) { return -1; }

int LoadImageFile(const char*, int) { return -1; }
int ReleaseImage(int, int) { return -1; }
int GetImageSize(int, int*, int*) { return -1; }
int DrawImage(int, int, int, int) { return -1; }
int DrawImagePart(int, int, int, int, int, int, int, int, int) { return -1; }
int DrawImageStretched(int, int, int, int, int, int) { return -1; }
int SetBlendMode(int, int) { return -1; }
// Packs 8-bit channels into 16-bit 5-6-5: the top 5 bits of red go to bits 11-15, the top 6 of
// green to bits 5-10 and the top 5 of blue to bits 0-4. For example, (255, 128, 0) gives 31<<11 |
// 32<<5 | 0 = 0xFC00. Channels are expected in 0..255, since the shifts do not mask them.
// ComposeText unpacks this same layout.
ColorValue MakeColorValue(int r, int g, int b) {
  return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

int CreateMaskLayer() { return -1; }
int DeleteMaskLayer() { return -1; }
int SetMaskLayerEnabled(int) { return -1; }
int LoadMaskImage(const char*) { return -1; }
int CombineMaskIntoLayer(int, int, int, int) { return -1; }

int CreateFontToHandle(const char*, int, int, int, int, int, int, int, int) { return -1; }
int DrawTextWithFont(int, int, const char*, ColorValue, int, ColorValue, int) { return -1; }
int DrawTextWithDefaultFont(int, int, const char*, ColorValue, ColorValue) { return -1; }
int SetDefaultFontFace(const char*, int) { return -1; }
int SetDefaultFontSize(int) { return -1; }
int ListInstalledFonts(char*, int, int) { return -1; }

// The input queries answer 0, which reads as no key, pad button or mouse button held. Only the
// position calls report -1.
int IsKeyDown(int) { return 0; }
int GetPadState(int) { return 0; }
int GetMouseButtons() { return 0; }
int GetMousePosition(int*, int*) { return -1; }
int SetMousePosition(int, int) { return -1; }

// The tick count and the random draw answer 0 whatever their argument, so a caller sees time
// standing still and the same number every draw.
int GetTickMilliseconds(int) { return 0; }
int WaitMilliseconds(int) { return -1; }
int GetLocalDateTime(LocalDateTime*) { return -1; }
int GetRandomUpTo(int) { return 0; }


// The headless and test hooks keep no state: the setters do nothing, the queries report off or
// zero, and the back screen has no pixels (null).
void SetHeadlessMode(int) {}
int IsHeadlessMode() { return 0; }
void SetDrawingEnabled(int) {}
long GetDrawCallCount() { return 0; }
void HeadlessSetInput(const HeadlessInput&) {}
const uint16_t* GetBackScreenPixels() { return nullptr; }
int SaveBackScreenPng(const char*) { return -1; }
void SeedKitRandom(uint32_t) {}

KitImage* KitImageAt(int) { return nullptr; }
int KitImageSlotFromHandle(int) { return -1; }
void KitImagePixelsChanged(int) {}
bool KitIsHeadless() { return false; }
double KitNowMs() { return 0; }
bool KitIsInitialized() { return false; }
// Returns -1 without writing to the vector or the two sizes it takes by reference.
int KitReadWindowPixels(std::vector<uint32_t>&, int&, int&) { return -1; }
