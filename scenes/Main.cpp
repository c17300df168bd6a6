// The gomoku executable: the first scene holds only the scene loader, which opens the menu
// (or, with --open FILE, the review of that record).
#include "platform/app/AppOptions.h"
#include "platform/app/Runtime.h"
#include "shell/RecordOpener.h"
#include "shell/SceneNames.h"

int main(int argc, char** argv) {
    // The runtime reads the command line again and reports its errors; only the record file
    // is the game's own business.
    platform::AppOptions options = platform::AppOptions::Parse(argc, argv);
    if (options.error.empty()) RecordOpener::SetStartupFile(options.openFile);
    return platform::Runtime::Main(argc, argv, FIRST_SCENE);
}
