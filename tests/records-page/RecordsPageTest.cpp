// The records page of the real menu: empty state, the list, opening, exports and the
// clipboard; and a record file named at start-up.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "board/BoardManager.h"
#include "platform/app/AppOptions.h"
#include "platform/services/Clipboard.h"
#include "platform/ui/Button.h"
#include "records/RecordFormats.h"
#include "records/RecordStore.h"
#include "records/ReviewSession.h"
#include "shell/MsgDialog.h"
#include "shell/MsgText.h"
#include "shell/RecordExport.h"
#include "shell/RecordOpener.h"
#include "shell/RecordRow.h"
#include "shell/RecordsUI.h"
#include "shell/UIMenu.h"
#include "shell/ZervLoader.h"
#include "tests/shell/ShellFixture.h"

namespace {

namespace fs = std::filesystem;
using platform::Runtime;
using platform::SceneManager;

records::MatchRecord Sample(int i) {
    records::MatchRecord r;
    r.unixTime = 1'790'000'000 + i * 60;
    r.mode = records::Mode::SinglePlayer;
    r.firstMoverName = "Player";
    r.secondMoverName = "Rival " + std::to_string(i);
    r.level = 3;
    r.outcome = i % 2 ? records::Outcome::FirstMoverWins : records::Outcome::SecondMoverWins;
    for (int m = 0; m < 9 + i % 5; ++m) r.moves.push_back({m, (m * 3 + i) % 15});
    return r;
}

class RecordsPageTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        records::ReviewSession::Clear();
        RecordOpener::Reset();
    }
    void TearDown() override {
        records::ReviewSession::Clear();
        RecordOpener::Reset();
        BoardManager::chessMode = ChessMode::SinglePlayer;
        ShellTest::TearDown();
    }
    void OpenMenu() {
        SceneManager::LoadScene(FIRST_SCENE);
        Runtime::RunSeconds(1.5);
        ASSERT_EQ(SceneManager::GetActiveScene()->GetName(), "menu");
    }
    // Stores `count` samples, oldest first; the list shows them newest first.
    void Store(int count) {
        for (int i = 0; i < count; ++i) ASSERT_FALSE(records::RecordStore::Add(Sample(i)).empty());
    }
    RecordsUI* OpenPage() {
        SceneManager::FindByPath("Canvas/Main/BottomBar/RecordsButton")
            ->GetComponent<platform::Button>()
            ->OnPointerClick();
        Runtime::RunSeconds(1);
        UIMenu* menu = SceneManager::FindByPath("Menu")->GetComponent<UIMenu>();
        EXPECT_EQ(menu->stackUI.back(), menu->records);
        return menu->recordsUI;
    }
    static std::string DialogText() {
        MsgDialog* dialog = MsgDialog::instance();
        return dialog->GetGameObject()->ActiveInHierarchy() ? dialog->content->GetText() : "";
    }
    static std::vector<fs::path> Exports() {
        std::vector<fs::path> files;
        std::error_code ec;
        for (auto& e : fs::directory_iterator(RecordExport::Folder(), ec)) files.push_back(e.path());
        return files;
    }
};

TEST_F(RecordsPageTest, EmptyListShowsTheNotice) {
    OpenMenu();
    RecordsUI* page = OpenPage();
    EXPECT_TRUE(page->emptyNotice->ActiveSelf());
    EXPECT_EQ(page->RowCount(), 0u);
    EXPECT_EQ(
        SceneManager::FindByPath("Canvas/Records/Card/List/Empty")->GetComponent<platform::Text>()->GetText(),
        "No matches yet.\nEvery game you finish is kept here.");
}

TEST_F(RecordsPageTest, ListsKeptMatchesNewestFirstAndBuildsOnlyTheRowsInView) {
    constexpr int COUNT = 60;
    Store(COUNT);
    OpenMenu();
    RecordsUI* page = OpenPage();
    EXPECT_FALSE(page->emptyNotice->ActiveSelf());
    ASSERT_EQ(page->Records().size(), static_cast<size_t>(COUNT));
    EXPECT_EQ(page->Records()[0].secondMoverName, "Rival 59");
    RecordRow* top = page->RowOf(0);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->result->GetText(), "Won");  // sample 59: the player moved first and won
    EXPECT_EQ(top->opponent->GetText(), "Rival 59");
    EXPECT_EQ(top->details->GetText(), "Computer, level 3 · Moves: 13");
    EXPECT_LE(page->RowCount(), 10u) << "rows beyond the view are not built";

    // Scrolled to the end: the oldest record is shown by one of the same few rows.
    page->scroll->ScrollBy({0, COUNT * RecordsUI::ROW_HEIGHT});
    Runtime::RunFrames(2);
    RecordRow* last = page->RowOf(COUNT - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->opponent->GetText(), "Rival 0");
    EXPECT_EQ(last->result->GetText(), "Lost");
    EXPECT_EQ(page->RowOf(0), nullptr);
    EXPECT_LE(page->RowCount(), 10u);
}

TEST_F(RecordsPageTest, TappingARowOpensThatMatchInTheReview) {
    Store(3);
    OpenMenu();
    RecordsUI* page = OpenPage();
    RecordRow* row = page->RowOf(1);
    ASSERT_NE(row, nullptr);
    row->openButton->OnPointerClick();
    std::optional<records::MatchRecord> pending = records::ReviewSession::TakePending();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->id, page->Records()[1].id);
    EXPECT_EQ(pending->moves, page->Records()[1].moves);
    EXPECT_TRUE(ZervLoader::instance()->IsChangingScene());
    EXPECT_EQ(BoardManager::chessMode, ChessMode::SinglePlayer);
}

TEST_F(RecordsPageTest, ExportsLandInTheExportsFolderAndReadBack) {
    Store(2);
    OpenMenu();
    RecordsUI* page = OpenPage();
    RecordRow* row = page->RowOf(0);
    ASSERT_NE(row, nullptr);
    const records::MatchRecord& shown = page->Records()[0];
    for (platform::Button* button : {row->psqButton, row->sgfButton}) {
        button->OnPointerClick();
        Runtime::RunFrames(2);
    }
    std::vector<fs::path> files = Exports();
    ASSERT_EQ(files.size(), 2u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(file.parent_path(), fs::path(dataDir) / "exports");
        records::ImportResult back = records::ReadRecordFile(file.string());
        EXPECT_EQ(back.error, "");
        ASSERT_TRUE(back.record);
        EXPECT_EQ(back.record->moves, shown.moves);
    }
    // The player is told where the last file went.
    EXPECT_NE(DialogText().find((fs::path(dataDir) / "exports").string()), std::string::npos) << DialogText();
    EXPECT_NE(DialogText().find(".sgf"), std::string::npos);

    // Exporting again keeps the first file.
    MsgDialog::instance()->OnOK();
    row->psqButton->OnPointerClick();
    EXPECT_EQ(Exports().size(), 3u);
}

TEST_F(RecordsPageTest, ExportIntoAnUnwritableFolderSaysSo) {
    Store(1);
    OpenMenu();
    RecordsUI* page = OpenPage();
    // A file where the exports folder should be.
    std::ofstream(RecordExport::Folder()) << "in the way";
    page->RowOf(0)->sgfButton->OnPointerClick();
    EXPECT_NE(DialogText().find("could not be saved"), std::string::npos) << DialogText();
}

TEST_F(RecordsPageTest, CopyPutsTheMoveTextOnTheClipboard) {
    Store(2);
    OpenMenu();
    RecordsUI* page = OpenPage();
    platform::Clipboard::SetText("");
    page->RowOf(1)->copyButton->OnPointerClick();
    EXPECT_EQ(platform::Clipboard::GetText(), records::WriteMoveText(page->Records()[1]));
    EXPECT_FALSE(platform::Clipboard::GetText().empty());
    EXPECT_TRUE(MsgText::instance()->GetGameObject()->ActiveSelf());
    EXPECT_EQ(MsgText::instance()->text->GetText(), "Moves copied");
}

TEST_F(RecordsPageTest, StartupFileOpensTheReviewOrTellsWhyNot) {
    const fs::path folder = fs::path(dataDir) / "files";
    fs::create_directories(folder);
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    };
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
    struct Case {
        std::string path;
        const char* said;  // empty: the review opens
    } cases[] = {
        {write("good.psq", records::WritePsq(Sample(4))), ""},
        {(folder / "missing.psq").string(), "“missing.psq” was not found."},
        {write("empty.sgf", ""), "is not a game record"},
        {write("binary.psq", binary), "is not a game record"},
        {write("huge.txt", std::string(records::MAX_FILE_BYTES + 1, 'h')), "is not a game record"},
        {write("words.txt", "nothing to see here"), "is not a game record"},
        {folder.string(), "is not a game record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Restart();
        records::ReviewSession::Clear();
        RecordOpener::SetStartupFile(c.path);
        SceneManager::LoadScene(FIRST_SCENE);
        Runtime::RunSeconds(1.5);
        const std::string scene = SceneManager::GetActiveScene()->GetName();
        if (*c.said == 0) {
            EXPECT_EQ(scene, "game");
            ASSERT_NE(records::ReviewSession::Current(), nullptr);
            EXPECT_EQ(records::ReviewSession::Current()->moves, Sample(4).moves);
            continue;
        }
        EXPECT_EQ(scene, "menu");
        EXPECT_NE(DialogText().find(c.said), std::string::npos) << DialogText();
        EXPECT_EQ(records::ReviewSession::TakePending(), std::nullopt);
    }
}

}  // namespace

namespace {

TEST(OpenOption, TakesAFileAndRefusesAnEmptyName) {
    auto parse = [](std::vector<std::string> words) {
        std::vector<char*> argv;
        static std::string program = "gomoku";
        argv.push_back(program.data());
        for (std::string& w : words) argv.push_back(w.data());
        return platform::AppOptions::Parse(static_cast<int>(argv.size()), argv.data());
    };
    EXPECT_EQ(parse({"--open", "games/a.psq"}).openFile, "games/a.psq");
    EXPECT_EQ(parse({"--open=b.sgf", "--headless"}).openFile, "b.sgf");
    EXPECT_NE(parse({"--open="}).error, "");
    EXPECT_NE(parse({"--open"}).error, "");
    EXPECT_EQ(parse({"--headless"}).openFile, "");
}

}  // namespace

namespace {

TEST(ShownPaths, LongNamesAndFoldersAreCutToFitTheirMessage) {
    EXPECT_EQ(RecordOpener::ShownName("game.psq"), "game.psq");
    std::string cut = RecordOpener::ShownName("партия против друга из Ханоя, тур 7.psq");
    EXPECT_EQ(cut, "партия против д…ур 7.psq");  // 24 whole letters, the extension kept

    const char* saved = std::getenv("HOME");
    std::string home = saved ? saved : "";
    setenv("HOME", "/home/ann/", 1);
    struct Case {
        const char* folder;
        const char* shown;
    } cases[] = {
        {"/home/ann/.local/share/gomoku/exports", "~/.local/share/gomoku/exports/"},
        {"/home/anna/exports", "/home/anna/exports/"},  // another user's folder keeps its name
        {"/data/user/0/com.example.gomoku/files/gomoku/exports/", "…/files/gomoku/exports/"},
        {"/tmp/x/exports", "/tmp/x/exports/"},
    };
    for (const Case& c : cases) EXPECT_EQ(RecordExport::ShownFolder(c.folder), c.shown) << c.folder;
    EXPECT_EQ(RecordExport::ShownPath("/home/ann/e/gomoku-1.sgf"), "~/e/\ngomoku-1.sgf");
    if (saved)
        setenv("HOME", home.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace
