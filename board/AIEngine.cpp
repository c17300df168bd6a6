#include "board/AIEngine.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "platform/core/Log.h"
#include "platform/services/Application.h"

namespace {

enum EntryIndex { E_TEST, E_NEW_GAME, E_HUMAN_GO, E_GET_MOVE, E_IS_WIN, E_UNDO, E_FREE, E_COUNT };
constexpr const char* ENTRY_NAMES[E_COUNT] = {"test",  "NewGame", "HumanGo", "GetMove",
                                              "IsWin", "Undo",    "Free"};
constexpr const char* LIBRARY_FILE = "libGomokuEngine.so";

// Resolved addresses are read on the worker thread too (GetMove), hence atomics; the
// resolution itself happens under a mutex.
struct EntryTable {
    std::mutex mutex;
    bool useFakes = false;
    void* library = nullptr;
    bool libraryTried = false;
    std::atomic<void*> address[E_COUNT] = {};
    bool tried[E_COUNT] = {};
} table;

void* OpenLibrary() {
    if (table.libraryTried) return table.library;
    table.libraryTried = true;
    // The executable's folder first: RUNPATH $ORIGIN only helps the object that calls dlopen.
    std::string path = platform::Application::ExecutableFolder() + "/" + LIBRARY_FILE;
    table.library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!table.library) table.library = dlopen(LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!table.library) {
        const char* why = dlerror();
        platform::Debug::LogError(std::string("GomokuEngine: cannot load ") + path + ": " +
                                  (why ? why : "unknown error"));
    }
    return table.library;
}

void* Resolve(EntryIndex index) {
    if (void* known = table.address[index].load(std::memory_order_acquire)) return known;
    std::lock_guard<std::mutex> lock(table.mutex);
    if (table.useFakes || table.tried[index]) return table.address[index].load();
    table.tried[index] = true;
    void* library = OpenLibrary();
    if (!library) return nullptr;
    void* symbol = dlsym(library, ENTRY_NAMES[index]);
    if (!symbol)
        platform::Debug::LogError(std::string("GomokuEngine: missing entry point ") + ENTRY_NAMES[index]);
    table.address[index].store(symbol, std::memory_order_release);
    return symbol;
}

template <class Fn>
Fn Entry(EntryIndex index) {
    return reinterpret_cast<Fn>(Resolve(index));
}

}  // namespace

void AIEngine::SetEngine(int engine) {
    aiType = engine;
}

void AIEngine::InitGame(int boardSize) {
    if (auto fn = Entry<decltype(EngineEntryPoints::NewGame)>(E_NEW_GAME)) fn(boardSize, aiType);
}

void AIEngine::SetDifficultyLevel(int AILevel) {
    currentLevel = AILevel;
    currentTime = TIME_BUDGET;
}

void AIEngine::HumanMove(int x, int y, bool) {
    HumanGo(x, y);
}

AIMove AIEngine::GetAIMove() {
    return IntToAIMove(GetAIMoveInt());
}

std::int32_t AIEngine::GetAIMoveInt() {
    auto fn = Entry<decltype(EngineEntryPoints::GetMove)>(E_GET_MOVE);
    return fn ? fn(currentLevel, currentTime) : NO_MOVE;
}

AIMove AIEngine::IntToAIMove(std::int32_t move) {
    return {move & 0xFFFF, move >> 16};
}

bool AIEngine::IsFinsh() {
    return IsWin();
}
void AIEngine::MakeUndo() {
    Undo();
}
void AIEngine::FreeEngine() {
    Free();
}

void AIEngine::HumanGo(int x, int y) {
    if (auto fn = Entry<decltype(EngineEntryPoints::HumanGo)>(E_HUMAN_GO)) fn(x, y);
}

bool AIEngine::IsWin() {
    auto fn = Entry<decltype(EngineEntryPoints::IsWin)>(E_IS_WIN);
    return fn && fn() != 0;
}

void AIEngine::Undo() {
    if (auto fn = Entry<decltype(EngineEntryPoints::Undo)>(E_UNDO)) fn();
}

void AIEngine::Free() {
    if (auto fn = Entry<decltype(EngineEntryPoints::Free)>(E_FREE)) fn();
}

bool AIEngine::IsAvailable() {
    for (int i = E_NEW_GAME; i < E_COUNT; ++i)
        if (!Resolve(static_cast<EntryIndex>(i))) return false;
    return true;
}

void AIEngine::UseEntryPoints(const EngineEntryPoints& e) {
    std::lock_guard<std::mutex> lock(table.mutex);
    table.useFakes = true;
    void* fns[E_COUNT] = {reinterpret_cast<void*>(e.test),    reinterpret_cast<void*>(e.NewGame),
                          reinterpret_cast<void*>(e.HumanGo), reinterpret_cast<void*>(e.GetMove),
                          reinterpret_cast<void*>(e.IsWin),   reinterpret_cast<void*>(e.Undo),
                          reinterpret_cast<void*>(e.Free)};
    for (int i = 0; i < E_COUNT; ++i) {
        table.address[i].store(fns[i]);
        table.tried[i] = true;
    }
}

void AIEngine::UseLibrary() {
    std::lock_guard<std::mutex> lock(table.mutex);
    table.useFakes = false;
    for (int i = 0; i < E_COUNT; ++i) {
        table.address[i].store(nullptr);
        table.tried[i] = false;
    }
}
