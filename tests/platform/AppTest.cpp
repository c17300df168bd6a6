// The command line and the real main loop, through the platform_demo executable.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "HeadlessFixture.h"
#include "platform/app/AppOptions.h"
#include "platform/services/AtomicFile.h"

namespace {

using namespace platform;

AppOptions ParseWords(std::vector<std::string> words) {
    words.insert(words.begin(), "gomoku");
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    return AppOptions::Parse(static_cast<int>(argv.size()), argv.data());
}

TEST(AppOptionsParse, ReadsEveryFlagAndRejectsBadValues) {
    AppOptions o =
        ParseWords({"--headless", "--frames", "600", "--frame-time=0.1", "--script", "a.txt", "--size",
                    "1080x1920", "--data-dir", "/tmp/d", "--seed", "7", "--scene", "menu"});
    EXPECT_EQ(o.error, "");
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 600);
    EXPECT_DOUBLE_EQ(o.frameTime, 0.1);
    EXPECT_EQ(o.script, "a.txt");
    EXPECT_EQ(o.width, 1080);
    EXPECT_EQ(o.height, 1920);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.firstScene, "menu");

    for (const auto& bad : std::vector<std::vector<std::string>>{{"--frames", "-1"},
                                                                 {"--frames", "ten"},
                                                                 {"--frames"},
                                                                 {"--frame-time", "0"},
                                                                 {"--frame-time", "nan"},
                                                                 {"--frame-time", "0.5"},
                                                                 {"--size", "10x10"},
                                                                 {"--size", "750"},
                                                                 {"--seed", "-3"},
                                                                 {"--data-dir", ""},
                                                                 {"--data-dir="},
                                                                 {"--fullscreen"}}) {
        SCOPED_TRACE(bad[0] + (bad.size() > 1 ? " " + bad[1] : ""));
        EXPECT_NE(ParseWords(bad).error, "");
    }
}

struct RunResult {
    int status;
    std::string output;
};

class DemoApp : public HeadlessTest {
protected:
    RunResult Run(const std::string& args) {
        std::string command =
            std::string(PLATFORM_DEMO_PATH) + " --data-dir " + dataDir + " " + args + " 2>&1";
        RunResult r{-1, {}};
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return r;
        std::array<char, 4096> buf;
        while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) r.output.append(buf.data(), n);
        int status = pclose(pipe);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }
    std::string WriteScript(const std::string& text) {
        std::string path = dataDir + "/script.txt";
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(DemoApp, HeadlessFrameCountRunsAndExitsCleanly) {
    RunResult r = Run("--headless --frames 600");
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST_F(DemoApp, ScriptResultsBecomeTheExitStatus) {
    RunResult pass = Run("--headless --script " + WriteScript("wait 2.1\ncheck Counter/Label ticks == 2\n"));
    EXPECT_EQ(pass.status, 0) << pass.output;

    RunResult fail =
        Run("--headless --script " + WriteScript("# demo\nwait 1.1\ncheck Counter/Label ticks == 5\n"));
    EXPECT_EQ(fail.status, 1);
    EXPECT_NE(fail.output.find("line 3: check failed: Counter/Label ticks == '5' (found '1')"),
              std::string::npos)
        << fail.output;

    RunResult quit = Run("--headless --script " + WriteScript("quit 4\n"));
    EXPECT_EQ(quit.status, 4);

    RunResult missing = Run("--headless --script " + dataDir + "/none.txt");
    EXPECT_EQ(missing.status, 2);
}

TEST_F(DemoApp, BadCommandLineAndUnknownSceneFail) {
    RunResult bad = Run("--headless --frames many");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("usage:"), std::string::npos);
    EXPECT_EQ(Run("--headless --frames 1 --scene nowhere").status, 1);
    EXPECT_EQ(Run("--help").status, 0);
}

TEST_F(DemoApp, TerminationSignalEndsAHeadlessRunCleanly) {
    std::string command = std::string(PLATFORM_DEMO_PATH) + " --headless --data-dir " + dataDir +
                          " > /dev/null 2>&1 & pid=$!; sleep 1; kill -TERM $pid; wait $pid";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(DemoApp, ScreenshotIsAPng) {
    const std::string png = dataDir + "/shot.png";
    RunResult r = Run("--headless --frames 2 --size 120x200 --screenshot " + png);
    ASSERT_EQ(r.status, 0) << r.output;
    auto bytes = ReadWholeFile(png);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

}  // namespace
