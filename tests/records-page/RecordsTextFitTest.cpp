// Every text of the records page fits its control in every language, in portrait and in
// landscape: the longest results, modes and lengths, the buttons, the title, the empty notice
// and the messages of exports and of files that cannot be opened.
#include "data/LanguageManager.h"
#include "data/LanguageType.h"
#include "platform/scene/GameObject.h"
#include "shell/MsgDialog.h"
#include "shell/RecordOpener.h"
#include "shell/RecordRow.h"
#include "shell/RecordsUI.h"
#include "shell/SceneNames.h"
#include "shell/UIMenu.h"
#include "tests/shell/ShellFixture.h"

namespace {

using platform::Runtime;
using platform::SceneManager;

// The longest of each kind: level 10, 225 moves, every result and mode, analysed.
std::vector<records::MatchRecord> Widest() {
    std::vector<records::MatchRecord> list;
    const records::Mode modes[] = {records::Mode::SinglePlayer, records::Mode::TwoPlayer,
                                   records::Mode::Online, records::Mode::Imported};
    const records::Outcome outcomes[] = {records::Outcome::FirstMoverWins, records::Outcome::SecondMoverWins,
                                         records::Outcome::Draw, records::Outcome::Unfinished};
    for (records::Mode mode : modes)
        for (records::Outcome outcome : outcomes) {
            records::MatchRecord r;
            r.mode = mode;
            r.outcome = outcome;
            r.level = 10;
            r.firstMoverName = "Player";
            r.secondMoverName = "Opponent";
            r.unixTime = 1'798'000'000;
            r.moves.resize(225);
            r.review.resize(225);
            list.push_back(r);
        }
    return list;
}

class RecordsTextFitTest : public ShellTest {
protected:
    static void ExpectFits(const platform::Text* label, const std::string& where) {
        if (!label || label->GetText().empty()) return;
        platform::Vector2 size = label->GetRect()->GetSize();
        if (label->wrap)
            EXPECT_LE(label->PreferredHeight(), size.y + 0.5f) << where << ": " << label->GetText();
        else
            EXPECT_LE(label->PreferredWidth(), size.x + 0.5f) << where << ": " << label->GetText();
    }
    static const platform::Text* LabelOf(const platform::Button* button) {
        return button->GetTransform()->Find("Label")->GetGameObject()->GetComponent<platform::Text>();
    }
};

TEST_F(RecordsTextFitTest, EveryLanguageInBothLayouts) {
    const std::vector<records::MatchRecord> widest = Widest();
    for (auto [width, height] : {std::pair{750, 1334}, {1334, 750}}) {
        for (int l = 0; l <= static_cast<int>(LanguageType::ru); ++l) {
            const std::string code = LanguageCode(static_cast<LanguageType>(l));
            const std::string where = code + " " + std::to_string(width) + "x" + std::to_string(height);
            SCOPED_TRACE(where);
            Restart(width, height);
            platform::Settings::SetString(LanguageManager::SETTINGS_KEY, code);
            SceneManager::LoadScene(FIRST_SCENE);
            Runtime::RunSeconds(1.5);
            UIMenu* menu = SceneManager::FindByPath("Menu")->GetComponent<UIMenu>();
            ASSERT_EQ(LanguageManager::instance()->LoadedLanguage(), code);
            menu->OnRecords();
            RecordsUI* page = menu->recordsUI;

            page->Show({});
            Runtime::RunFrames(2);
            ExpectFits(page->emptyNotice->GetComponent<platform::Text>(), where + " empty notice");
            ExpectFits(SceneManager::FindByPath("Canvas/Records/Card/Title")->GetComponent<platform::Text>(),
                       where + " title");

            page->Show(widest);
            for (size_t i = 0; i < widest.size(); ++i) {
                // Row i at the top of the view (past the end of the list the view runs on).
                page->content->SetAnchoredPosition({0, RecordsUI::LIST_PADDING + i * RecordsUI::ROW_HEIGHT});
                Runtime::RunFrames(1);
                RecordRow* row = page->RowOf(static_cast<int>(i));
                ASSERT_NE(row, nullptr) << i;
                const std::string at = where + " row " + std::to_string(i);
                ExpectFits(row->result, at + " result");
                ExpectFits(row->details, at + " details");
                ExpectFits(row->date, at + " date");
                ExpectFits(row->analysedLabel, at + " analysed");
                ExpectFits(row->opponent, at + " opponent");
                // The opponent keeps room for a name beside the longest result.
                EXPECT_GE(row->opponent->GetRect()->GetSize().x, 120) << at << ": " << row->result->GetText();
                for (const platform::Button* b : {row->psqButton, row->sgfButton, row->copyButton})
                    ExpectFits(LabelOf(b), at + " " + b->GetGameObject()->GetName());
            }

            // Messages: exports into a long folder, and the refusals of a long file name.
            MsgDialog* dialog = MsgDialog::instance();
            const std::string folder = "/data/user/0/com.example.gomoku.deluxe/files/gomoku/exports/";
            const std::string name = "tournament game against my friend from Hanoi, round 7.psq";
            ExportResult written{folder + "gomoku-20261224-110453-99.sgf", ""};
            ExportResult failed{"", "disk full"};
            const std::string shownName = RecordOpener::ShownName(name);
            for (const std::string& message :
                 {RecordsUI::ExportMessage(written), RecordsUI::ExportMessage(failed),
                  LanguageManager::instance()->GetStringByKey("records_open_missing|" + shownName),
                  LanguageManager::instance()->GetStringByKey("records_open_not_record|" + shownName)}) {
                dialog->ShowMessageOnly(message, "", [](bool) {});
                Runtime::RunFrames(1);
                ExpectFits(dialog->content, where + " message");
            }
            dialog->OnOK();
        }
    }
}

}  // namespace
