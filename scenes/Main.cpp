// The gomoku executable: the first scene holds only the scene loader, which opens the menu.
#include "platform/app/Runtime.h"
#include "shell/SceneNames.h"

int main(int argc, char** argv) {
    return platform::Runtime::Main(argc, argv, FIRST_SCENE);
}
