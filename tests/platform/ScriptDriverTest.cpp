// The scripted driver in-process: timing of waits, checks, input, errors with line numbers.
#include <fstream>
#include <nlohmann/json.hpp>

#include "HeadlessFixture.h"
#include "platform/app/ScriptDriver.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/services/AtomicFile.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutRule.h"
#include "platform/ui/RectTransform.h"

namespace {

using namespace platform;

// Feeds short scripts to a ScriptDriver and lets the headless runtime execute them frame by frame.
// Run loads the text, attaches the driver, runs frames until the script finishes or the
// application quits, and returns the failure message. The tests set up objects first and then
// judge both that message and what the script did to them. TouchProbe and the two properties
// registered below make touches and the frame number visible to the tests and to check lines.
class TouchProbe : public Component {
public:
    std::vector<std::string> seen;

protected:
    void Update() override {
        // One entry per touch and frame, as phase@x,y with the coordinates cut to whole numbers. A
        // touch that lasts two frames therefore leaves two entries.
        for (const Touch& t : Input::Touches())
            seen.push_back(std::to_string(static_cast<int>(t.phase)) + "@" +
                           std::to_string(int(t.position.x)) + "," + std::to_string(int(t.position.y)));
    }
};

const bool propertiesRegistered = [] {
    ScriptDriver::RegisterProperty(
        "frame", [](GameObject&) -> std::optional<std::string> { return std::to_string(Time::frameCount); });
    // An empty result means the object has no such property, which a check reports as having found
    // nothing that has touches, unlike a name nobody registered.
    ScriptDriver::RegisterProperty("touches", [](GameObject& o) -> std::optional<std::string> {
        auto* probe = o.GetComponent<TouchProbe>();
        if (!probe) return std::nullopt;
        return std::to_string(probe->seen.size());
    });
    return true;
}();

class Script : public HeadlessTest {
protected:
    // Runs the script to its end (bounded); returns the failure message, empty on success.
    std::string Run(const std::string& text, int maxFrames = 5000) {
        // The driver is shared by all runs of a test, so loading must also clear the previous
        // failure. It is detached at the end, so frames a test runs later do not touch the script.
        driver.LoadText(text);
        Runtime::AttachScript(&driver);
        for (int i = 0; i < maxFrames && !Runtime::ScriptFinished() && !Application::IsQuitting(); ++i)
            Runtime::RunFrame();
        Runtime::AttachScript(nullptr);
        return driver.FailureMessage();
    }
    ScriptDriver driver;
};

TEST_F(Script, WaitsAndChecksPass) {
    GameObject* hud = GameObject::Create("HUD");
    GameObject::Create("Undo Button", hud->GetTransform())->GetTransform()->localPosition = {1.5f, -2, 0};
    // The first line runs in frame 1. A second is 60 frames here, so wait 1 leads to frame 61, and
    // waitframes 10 to 71. The checks themselves take no frame. HUD stays at the origin, so the
    // button's world y equals its local -2.
    EXPECT_EQ(Run("# waits are counted from the frame the line runs in\n"
                  "check HUD frame == 1\n"
                  "wait 1\n"
                  "check HUD frame == 61\n"
                  "waitframes 10\n"
                  "check HUD frame == 71\n"
                  "check \"HUD/Undo Button\" localPosition.x == 1.5\n"
                  "check \"HUD/Undo Button\" position.y <= -2\n"
                  "check HUD/Missing exists == false\n"
                  "check HUD name contains HU\n"
                  "check HUD childCount == 1\n"),
              "");
    EXPECT_FALSE(driver.Failed());
}

TEST_F(Script, FailuresNameTheirLine) {
    GameObject::Create("HUD");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"check HUD name == HUD\n\ncheck HUD name == Menu\n", "line 3: check failed"},
        {"wait soon\n", "line 1: 'soon' is not a number"},
        {"# fine\nfrobnicate 1 2\n", "line 2: unknown command 'frobnicate'"},
        {"check Nowhere active == true\n", "line 1: check failed: Nowhere active == 'true' (found no object"},
        {"check HUD colour == red\n", "line 1: unknown property 'colour'"},
        {"check Nowhere colour == red\n", "line 1: unknown property 'colour'"},
        {"check HUD touches == 1\n",
         "line 1: check failed: HUD touches == '1' (found nothing that has touches)"},
        {"check HUD name < 3\n", "line 1: '<' needs numbers"},
        {"press HUD\n", "line 1: HUD has no button"},
        {"type hello\n", "line 1: no input field has the focus"},
        {"waitframes -1\n", "line 1: waitframes needs a whole number"},
        {"load nowhere\n", "line 1: no scene named 'nowhere'"},
        {"resize 800\n", "line 1: usage: resize WIDTHxHEIGHT"},
        {"resize 10x900\n", "line 1: usage: resize WIDTHxHEIGHT"},
        {"resize wide\n", "line 1: usage: resize WIDTHxHEIGHT"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        std::string failure = Run(text);
        EXPECT_TRUE(driver.Failed());
        // rfind from position 0 matches just at the start, so expected needs to be a prefix and
        // the rest of the message may vary.
        EXPECT_EQ(failure.rfind(expected, 0), 0u) << failure;
    }
}

TEST_F(Script, PressClicksInteractableButtonsOnly) {
    GameObject* go = GameObject::Create("OkButton");
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&clicks] { ++clicks; });
    EXPECT_EQ(Run("press OkButton\npress OkButton\n"), "");
    EXPECT_EQ(clicks, 2);
    button->SetInteractable(false);
    EXPECT_EQ(Run("press OkButton\n").rfind("line 1: OkButton is not interactable", 0), 0u);
    // Made interactable again first, so that being inactive is the one reason left to refuse the
    // press.
    button->SetInteractable(true);
    go->SetActive(false);
    EXPECT_EQ(Run("press OkButton\n").rfind("line 1: OkButton is not active", 0), 0u);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Script, TouchBeginsThenEndsOnTheNextFrame) {
    auto* probe = GameObject::Create("Probe")->AddComponent<TouchProbe>();
    Runtime::RunFrame();
    EXPECT_EQ(Run("touch 100 200\nwaitframes 2\n"), "");
    ASSERT_GE(probe->seen.size(), 2u);
    EXPECT_EQ(probe->seen[0], std::to_string(int(TouchPhase::Began)) + "@100,200");
    EXPECT_EQ(probe->seen[1], std::to_string(int(TouchPhase::Ended)) + "@100,200");
}

TEST_F(Script, WaitforRetriesUntilTrueOrTimesOut) {
    struct Appears : Component {
        void Update() override {
            // The script's line runs before Update in a frame, so a Dialog made in frame 30 is
            // first seen in frame 31, and the check after it runs in that same frame.
            if (Time::frameCount == 30) GameObject::Create("Dialog");
        }
    };
    GameObject::Create("Host")->AddComponent<Appears>();
    EXPECT_EQ(Run("waitfor Dialog exists == true\ncheck Host frame == 31\n"), "");
    std::string failure = Run("waitfor Host name == Other\n");
    EXPECT_EQ(failure.rfind("line 1: timed out", 0), 0u) << failure;
    // The time limit is game time, not real time. Thirty seconds are 1800 frames, well within the
    // 5000 that Run allows.
    EXPECT_GE(Time::time, 30.0);
}

TEST_F(Script, RegisteredCommandsGetTheirWordsAndDumpWritesJson) {
    std::vector<std::string> got;
    // The words are the arguments without the command's name. An empty result means success; other
    // text becomes the failure, with the line number put in front.
    ScriptDriver::RegisterCommand("crossing", [&got](const ScriptDriver::Args& args) -> std::string {
        if (args.words.size() != 2) return "usage: crossing X Y";
        got = args.words;
        return {};
    });
    GameObject* board = GameObject::Create("Board");
    GameObject::Create("Stone", board->GetTransform());
    const std::string dumpPath = dataDir + "/tree.json";
    EXPECT_EQ(Run("crossing 7 7\ndump " + dumpPath + "\n"), "");
    EXPECT_EQ(got, (std::vector<std::string>{"7", "7"}));
    // Parsing without exceptions turns a missing or broken file into a value that is not an
    // object, which the next line catches.
    auto json = nlohmann::json::parse(ReadWholeFile(dumpPath).value_or(""), nullptr, false);
    ASSERT_TRUE(json.is_object());
    EXPECT_EQ(json["scenes"][0]["objects"][0]["name"], "Board");
    EXPECT_EQ(json["scenes"][0]["objects"][0]["children"][0]["name"], "Stone");
    EXPECT_EQ(Run("crossing 7\n"), "line 1: usage: crossing X Y");
}

TEST_F(Script, QuitEndsTheRunWithItsStatus) {
    // The check after quit would fail if it ran, so the empty message shows that the script
    // stopped there.
    EXPECT_EQ(Run("quit 3\ncheck Nothing exists == true\n"), "");
    EXPECT_TRUE(Application::IsQuitting());
    EXPECT_EQ(Application::ExitCode(), 3);
}

}  // namespace

namespace {

// A scene's layout rules: run when added and, in the order added, in the frame of a resize
// (active or not, never for a destroyed object), before Screen::sizeChanged.
TEST_F(Script, ResizeRunsTheLayoutRulesInOrderThenTheEvent) {
    std::vector<std::string> runs;
    GameObject* parent = GameObject::Create("Parent");
    GameObject* hidden = GameObject::Create("Hidden", parent->GetTransform());
    GameObject* gone = GameObject::Create("Gone");
    LayoutRule::Add(parent, [&] { runs.push_back("parent " + std::to_string(Screen::Width())); });
    LayoutRule::Add(hidden, [&] { runs.push_back("hidden " + std::to_string(Screen::Width())); });
    LayoutRule::Add(gone, [&] { runs.push_back("gone"); });
    hidden->SetActive(false);
    GameObject::Destroy(gone);
    auto listener = Screen::sizeChanged.AddListener(
        [&](int w, int h) { runs.push_back("event " + std::to_string(w) + "x" + std::to_string(h)); });
    // Adding a rule runs it at once, even for the hidden object, at the starting width of 750.
    EXPECT_EQ(runs, (std::vector<std::string>{"parent 750", "hidden 750", "gone"}));
    runs.clear();
    // The frames around the resize show that rules do not run in each frame: one entry per living
    // rule and one event are expected.
    EXPECT_EQ(Run("waitframes 2\nresize 1334x750\ncheck Parent name == Parent\nwaitframes 3\n"), "");
    // The listener refers to the local runs, so it must be gone before the test returns.
    Screen::sizeChanged.RemoveListener(listener);
    EXPECT_EQ(runs, (std::vector<std::string>{"parent 1334", "hidden 1334", "event 1334x750"}));
    EXPECT_EQ(Screen::Width(), 1334);
    // The canvas stays 750 units wide, so its height follows the screen's shape: 750 x 750 / 1334
    // is about 421.7.
    EXPECT_NEAR(Canvas::ScreenCanvasSize().y, 750 * 750 / 1334.0f, 1e-3);
}

}  // namespace
