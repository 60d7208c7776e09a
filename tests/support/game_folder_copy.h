// game_folder_copy.h - the laid-out game folders, for tests to play in.
#pragma once

// A folder of this test process's own that reads as the laid-out game folder
// `laidOut`: each of its entries is linked in, but DAT (an empty DAT of the
// copy's own) and Log.txt. What a test writes (the data files, the slot
// pictures, the log) lands here and never in the folders the build lays
// out, which play.sh runs and the benchmarks read. One copy per laid-out
// folder and process, removed when the process ends.
const char* GameFolderCopy(const char* laidOut);
