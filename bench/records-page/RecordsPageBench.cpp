// Prints what opening the records page costs with a full record list (RecordStore's
// MAX_RECORDS matches): reading the list from the store, showing it (the rows in view
// built), the frames that follow, and a frame while the list scrolls end to end.
//   records_page_bench [--size WxH] [--lang CODE] [--screenshots DIR]
// With --screenshots, also writes the page with the list and empty (PNG) at that size.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/common/HeadlessGame.h"
#include "platform/app/Backend.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Settings.h"
#include "platform/ui/ScrollRect.h"
#include "records/RecordStore.h"
#include "shell/RecordsUI.h"
#include "shell/SceneNames.h"
#include "shell/UIMenu.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Matches of every mode and length, each on its own crossings, newest first.
std::vector<records::MatchRecord> SampleRecords(size_t count) {
    const char* names[] = {"Kenji", "Marta", "Alexander the Patient", "Linh", "Ольга", "王小明"};
    std::vector<records::MatchRecord> list;
    for (size_t i = 0; i < count; ++i) {
        records::MatchRecord r;
        r.unixTime = 1'798'000'000 - static_cast<std::int64_t>(i) * 3600;
        r.mode = static_cast<records::Mode>(i % 4);
        r.firstMoverName = i % 2 ? names[i % 6] : "You";
        r.secondMoverName = i % 2 ? "You" : names[i % 6];
        r.playerMovedFirst = i % 2 == 0;
        r.level = r.mode == records::Mode::SinglePlayer ? static_cast<int>(1 + i % 10) : 0;
        r.outcome = static_cast<records::Outcome>(i % 3);
        size_t moves = 9 + (i * 7) % 120;
        for (size_t m = 0; m < moves; ++m)
            r.moves.push_back({static_cast<int>(m % 15), static_cast<int>(m / 15)});
        if (i % 5 == 0) r.review.resize(moves);
        list.push_back(std::move(r));
    }
    return list;
}

void Shot(const std::string& dir, const std::string& name) {
    if (dir.empty()) return;
    std::string error;
    std::string path = (std::filesystem::path(dir) / name).string();
    if (!platform::Runtime::GetBackend()->SaveScreenshot(path, error))
        std::fprintf(stderr, "screenshot %s: %s\n", path.c_str(), error.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    int width = 750, height = 1334;
    std::string shots, lang = "en";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        else if (!std::strcmp(argv[i], "--lang") && i + 1 < argc)
            lang = argv[++i];
        else if (!std::strcmp(argv[i], "--screenshots") && i + 1 < argc)
            shots = argv[++i];
    }
    std::string dataDir = bench::StartHeadlessGame("records-page-bench", width, height);
    platform::Settings::SetString("lang", lang);
    platform::SceneManager::LoadScene(FIRST_SCENE);
    platform::Runtime::RunSeconds(2);
    auto* menu = platform::SceneManager::FindByPath("Menu")->GetComponent<UIMenu>();
    RecordsUI* page = menu->recordsUI;

    const size_t count = records::RecordStore::MAX_RECORDS;
    std::vector<records::MatchRecord> sample = SampleRecords(count);
    // Oldest first, as the matches would have been played.
    for (auto it = sample.rbegin(); it != sample.rend(); ++it) records::RecordStore::Add(*it);

    menu->OnRecords();  // warm: fonts and pictures of the rows loaded once
    menu->OnBackButton();
    platform::Runtime::RunSeconds(1);
    if (!shots.empty()) {
        page->Show({});
        menu->OnRecords();
        page->Show({});
        platform::Runtime::RunSeconds(1);
        Shot(shots,
             "records-empty-" + lang + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png");
        menu->OnBackButton();
        platform::Runtime::RunSeconds(1);
    }

    // Opening the page: the list read from the store and shown, as the menu button does it.
    auto t0 = Clock::now();
    menu->OnRecords();
    double openMs = Ms(t0);
    const size_t stored = page->Records().size();
    t0 = Clock::now();
    std::vector<records::MatchRecord> listed = records::RecordStore::List();
    double listMs = Ms(t0);
    // Showing alone (the sample when the store kept nothing).
    t0 = Clock::now();
    page->Show(listed.empty() ? sample : listed);
    double showMs = Ms(t0);
    t0 = Clock::now();
    platform::Runtime::RunFrame();
    double firstFrameMs = Ms(t0);
    platform::Runtime::RunSeconds(1);
    Shot(shots, "records-list-" + lang + "-" + std::to_string(width) + "x" + std::to_string(height) + ".png");

    // Scroll from the top to the bottom in steps of a third of a row, one frame each.
    int frames = 0;
    t0 = Clock::now();
    for (float y = 0; y < count * RecordsUI::ROW_HEIGHT; y += RecordsUI::ROW_HEIGHT / 3, ++frames) {
        page->scroll->ScrollBy({0, RecordsUI::ROW_HEIGHT / 3});
        platform::Runtime::RunFrame();
    }
    double scrollMs = Ms(t0) / frames;

    std::printf("records page, %zu records (%zu read from the store), %dx%d\n", count, stored, width, height);
    std::printf("  menu button to page shown   %8.2f ms  (List and Show)\n", openMs);
    std::printf("  RecordStore::List           %8.2f ms\n", listMs);
    std::printf("  RecordsUI::Show             %8.2f ms  (%zu rows built)\n", showMs, page->RowCount());
    std::printf("  first frame after           %8.2f ms\n", firstFrameMs);
    std::printf("  frame while scrolling       %8.3f ms  (mean of %d, rows built: %zu)\n", scrollMs, frames,
                page->RowCount());
    platform::Runtime::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
    return 0;
}
