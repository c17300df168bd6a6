#include "platform/app/ScriptDriver.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "platform/app/Runtime.h"
#include "platform/app/ScriptProperties.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Application.h"
#include "platform/services/AtomicFile.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Selectable.h"

namespace platform {
namespace {

constexpr double WAITFOR_TIMEOUT_SECONDS = 30;
constexpr int DEFAULT_DRAG_FRAMES = 10;
constexpr int MAX_DRAG_FRAMES = 600;
constexpr double NUMBER_TOLERANCE = 1e-4;
constexpr int KEY_ESCAPE = 27;  // SDLK_ESCAPE, the back key

std::map<std::string, ScriptDriver::Command>& Commands() {
    static std::map<std::string, ScriptDriver::Command> commands;
    return commands;
}

std::map<std::string, ScriptDriver::Property>& Properties() {
    static std::map<std::string, ScriptDriver::Property> properties = [] {
        std::map<std::string, ScriptDriver::Property> builtIns;
        for (auto& [name, read] : BuiltInScriptProperties()) builtIns[name] = std::move(read);
        return builtIns;
    }();
    return properties;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string Unquote(std::string s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

// Blank-separated words; "double quotes" keep blanks inside one word.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) words.push_back(word);
    return words;
}

// Text after the first n words of the line.
std::string AfterWords(const std::string& line, size_t n) {
    size_t pos = 0;
    for (size_t i = 0; i < n; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) return {};
        bool quoted = false;
        while (pos < line.size() && (quoted || (line[pos] != ' ' && line[pos] != '\t'))) {
            if (line[pos] == '"') quoted = !quoted;
            ++pos;
        }
    }
    return Trim(line.substr(pos));
}

bool ToNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

bool ToInt(const std::string& s, long long& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Evaluates `actual OP expected`; an empty error means it was evaluated.
bool Compare(const std::string& actual, const std::string& op, const std::string& expected,
             std::string& error) {
    if (op == "contains") return actual.find(expected) != std::string::npos;
    double a = 0, b = 0;
    bool numeric = ToNumber(actual, a) && ToNumber(expected, b);
    if (op == "==") return numeric ? std::fabs(a - b) <= NUMBER_TOLERANCE : actual == expected;
    if (op == "!=") return numeric ? std::fabs(a - b) > NUMBER_TOLERANCE : actual != expected;
    if (op == "<" || op == ">" || op == "<=" || op == ">=") {
        if (!numeric) {
            error = "'" + op + "' needs numbers, got '" + actual + "' and '" + expected + "'";
            return false;
        }
        if (op == "<") return a < b;
        if (op == ">") return a > b;
        if (op == "<=") return a <= b + NUMBER_TOLERANCE;
        return a + NUMBER_TOLERANCE >= b;
    }
    error = "unknown comparison '" + op + "'";
    return false;
}

}  // namespace

void ScriptDriver::RegisterCommand(const std::string& name, Command command) {
    Commands()[name] = std::move(command);
}

void ScriptDriver::RegisterProperty(const std::string& name, Property property) {
    Properties()[name] = std::move(property);
}

std::optional<std::string> ScriptDriver::ReadProperty(GameObject& object, const std::string& name) {
    auto it = Properties().find(name);
    if (it == Properties().end()) return std::nullopt;
    return it->second(object);
}

bool ScriptDriver::Load(const std::string& path, std::string& error) {
    auto text = ReadWholeFile(path);
    if (!text) {
        error = "cannot read script " + path;
        return false;
    }
    return LoadText(*text);
}

bool ScriptDriver::LoadText(const std::string& text) {
    lines.clear();
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    next = 0;
    failed = false;
    failure.clear();
    waitUntilMicros = waitUntilFrame = -1;
    touchSteps.clear();
    touchStep = 0;
    waitForDeadlineMicros = -1;
    return true;
}

ScriptDriver::Outcome ScriptDriver::Fail(const std::string& message) {
    failed = true;
    failure = "line " + std::to_string(next) + ": " + message;  // next is one past the line
    Debug::LogError("script " + failure);
    return Outcome::Fail;
}

bool ScriptDriver::Tick() {
    if (failed) return false;
    if (touchStep < touchSteps.size()) {
        const TouchStep& t = touchSteps[touchStep++];
        Input::FeedTouch(0, static_cast<TouchPhase>(t.phase), {t.x, t.y});
        return true;
    }
    if (waitUntilMicros >= 0) {
        if (Time::timeMicros + 10 < waitUntilMicros) return true;
        waitUntilMicros = -1;
    }
    if (waitUntilFrame >= 0) {
        if (Time::frameCount < waitUntilFrame) return true;
        waitUntilFrame = -1;
    }
    while (next < lines.size()) {
        std::string line = Trim(lines[next++]);
        if (line.empty() || line[0] == '#') continue;
        std::string error;
        Outcome outcome = Execute(line, error);
        if (outcome == Outcome::Fail) {
            Fail(error);
            return false;
        }
        if (outcome == Outcome::Yield) return true;
    }
    return false;
}

long long ScriptDriver::IdleUntilMicros() const {
    bool touching = touchStep < touchSteps.size();
    if (failed || touching || waitUntilFrame >= 0) return -1;
    return waitUntilMicros;
}

ScriptDriver::Outcome ScriptDriver::Check(const Args& args, bool waiting, std::string& error) {
    if (args.words.size() < 3) {
        error = "expected PATH PROPERTY OP VALUE";
        return Outcome::Fail;
    }
    const std::string& path = args.words[0];
    const std::string& property = args.words[1];
    const std::string& op = args.words[2];
    std::string expected = Unquote(AfterWords(args.rest, 3));
    if (!Properties().count(property)) {
        error = "unknown property '" + property + "'";
        return Outcome::Fail;
    }
    std::optional<std::string> actual;
    GameObject* object = SceneManager::FindByPath(path);
    if (object) {
        actual = ReadProperty(*object, property);  // nullopt: the object has nothing it reads
    } else if (property == "exists") {
        actual = "false";
    }
    std::string compareError;
    bool holds = actual && Compare(*actual, op, expected, compareError);
    if (!compareError.empty()) {
        error = compareError;
        return Outcome::Fail;
    }
    if (holds) {
        waitForDeadlineMicros = -1;
        return Outcome::Next;
    }
    if (waiting) {
        if (waitForDeadlineMicros < 0)
            waitForDeadlineMicros = Time::timeMicros + std::llround(WAITFOR_TIMEOUT_SECONDS * 1e6);
        if (Time::timeMicros < waitForDeadlineMicros) {
            --next;  // the same line again next frame
            return Outcome::Yield;
        }
        waitForDeadlineMicros = -1;
    }
    std::string observed = actual   ? "'" + *actual + "'"
                           : object ? "nothing that has " + property
                                    : std::string("no object at that path");
    error = (waiting ? "timed out: " : "check failed: ") + path + " " + property + " " + op + " '" +
            expected + "' (found " + observed + ")";
    return Outcome::Fail;
}

ScriptDriver::Outcome ScriptDriver::Execute(const std::string& line, std::string& error) {
    std::vector<std::string> words = Words(line);
    const std::string command = words.front();
    Args args{{words.begin() + 1, words.end()}, AfterWords(line, 1)};
    auto need = [&](size_t n, const char* usage) {
        if (args.words.size() >= n) return true;
        error = std::string("usage: ") + usage;
        return false;
    };
    auto number = [&](size_t i, double& out) {
        if (ToNumber(args.words[i], out)) return true;
        error = "'" + args.words[i] + "' is not a number";
        return false;
    };

    if (command == "wait") {
        double seconds = 0;
        if (!need(1, "wait SECONDS") || !number(0, seconds) || seconds < 0) {
            if (error.empty()) error = "wait needs seconds >= 0";
            return Outcome::Fail;
        }
        waitUntilMicros = Time::timeMicros + std::llround(seconds * 1e6);
        return Outcome::Yield;
    }
    if (command == "waitframes") {
        long long frames = 0;
        if (!need(1, "waitframes N") || !ToInt(args.words[0], frames) || frames < 0) {
            if (error.empty()) error = "waitframes needs a whole number >= 0";
            return Outcome::Fail;
        }
        waitUntilFrame = Time::frameCount + frames;
        return Outcome::Yield;
    }
    if (command == "press") {
        if (!need(1, "press PATH")) return Outcome::Fail;
        GameObject* object = SceneManager::FindByPath(args.words[0]);
        Selectable* control = object ? object->GetComponent<Selectable>() : nullptr;
        if (!object)
            error = "no object at " + args.words[0];
        else if (!control)
            error = args.words[0] + " has no button, toggle or field";
        else if (!object->ActiveInHierarchy() || !control->IsEnabled())
            error = args.words[0] + " is not active";
        else if (!control->IsInteractable())
            error = args.words[0] + " is not interactable";
        if (!error.empty()) return Outcome::Fail;
        control->OnPointerDown();
        control->OnPointerUp(true);
        control->OnPointerClick();
        return Outcome::Yield;
    }
    if (command == "touch") {
        double x = 0, y = 0;
        if (!need(2, "touch X Y") || !number(0, x) || !number(1, y)) return Outcome::Fail;
        Input::FeedTouch(0, TouchPhase::Began, {float(x), float(y)});
        touchSteps = {{static_cast<int>(TouchPhase::Ended), float(x), float(y)}};
        touchStep = 0;
        return Outcome::Yield;
    }
    if (command == "drag") {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0, frames = DEFAULT_DRAG_FRAMES;
        if (!need(4, "drag X1 Y1 X2 Y2 [FRAMES]") || !number(0, x1) || !number(1, y1) || !number(2, x2) ||
            !number(3, y2) || (args.words.size() > 4 && !number(4, frames)))
            return Outcome::Fail;
        int steps = static_cast<int>(std::clamp(frames, 1.0, double(MAX_DRAG_FRAMES)));
        Input::FeedTouch(0, TouchPhase::Began, {float(x1), float(y1)});
        touchSteps.clear();
        touchStep = 0;
        for (int i = 1; i <= steps; ++i) {
            float t = float(i) / steps;
            touchSteps.push_back(
                {static_cast<int>(TouchPhase::Moved), float(x1 + (x2 - x1) * t), float(y1 + (y2 - y1) * t)});
        }
        touchSteps.push_back({static_cast<int>(TouchPhase::Ended), float(x2), float(y2)});
        return Outcome::Yield;
    }
    if (command == "type" || command == "key") {
        InputField* field = InputField::Focused();
        if (command == "key" && args.rest == "escape") {
            Input::FeedKeyDown(KEY_ESCAPE);
            return Outcome::Yield;
        }
        if (!field) {
            error = "no input field has the focus";
            return Outcome::Fail;
        }
        if (command == "type") {
            field->InsertText(Unquote(args.rest));
            return Outcome::Yield;
        }
        const std::string& key = args.rest;
        if (key == "enter")
            field->KeyEnter();
        else if (key == "backspace")
            field->KeyBackspace();
        else if (key == "delete")
            field->KeyDelete();
        else if (key == "left")
            field->KeyLeft();
        else if (key == "right")
            field->KeyRight();
        else if (key == "home")
            field->KeyHome();
        else if (key == "end")
            field->KeyEnd();
        else {
            error = "unknown key '" + key + "'";
            return Outcome::Fail;
        }
        return Outcome::Yield;
    }
    if (command == "check") return Check(args, false, error);
    if (command == "waitfor") return Check(args, true, error);
    if (command == "dump") {
        std::string json = DumpSceneTreeJson();
        if (args.words.empty()) {
            std::cout << json << std::endl;
        } else if (std::string failure = WriteFileAtomically(args.words[0], json + "\n"); !failure.empty()) {
            error = failure;
            return Outcome::Fail;
        }
        return Outcome::Next;
    }
    if (command == "screenshot") {
        if (!need(1, "screenshot PATH")) return Outcome::Fail;
        Backend* backend = Runtime::GetBackend();
        if (!backend)
            error = "no backend to draw with";
        else
            backend->SaveScreenshot(args.words[0], error);
        return error.empty() ? Outcome::Next : Outcome::Fail;
    }
    if (command == "resize") {
        // WxH, as --size takes it; the scenes lay themselves out again in this frame.
        const std::string size = args.words.empty() ? "" : args.words[0];
        const size_t x = size.find('x');
        long long w = 0, h = 0;
        if (x == std::string::npos || !ToInt(size.substr(0, x), w) || !ToInt(size.substr(x + 1), h) ||
            w < 16 || h < 16 || w > 8192 || h > 8192) {
            error = "usage: resize WIDTHxHEIGHT (16 to 8192 pixels a side)";
            return Outcome::Fail;
        }
        Backend* backend = Runtime::GetBackend();
        if (!backend) {
            error = "no backend to resize";
            return Outcome::Fail;
        }
        if (!backend->Resize(static_cast<int>(w), static_cast<int>(h), error)) return Outcome::Fail;
        return Outcome::Yield;
    }
    if (command == "load") {
        if (!need(1, "load SCENE")) return Outcome::Fail;
        if (!SceneManager::IsRegistered(args.words[0])) {
            error = "no scene named '" + args.words[0] + "'";
            return Outcome::Fail;
        }
        SceneManager::LoadScene(args.words[0]);
        return Outcome::Yield;
    }
    if (command == "log") {
        Debug::Log("script: " + args.rest);
        return Outcome::Next;
    }
    if (command == "quit") {
        long long status = 0;
        if (!args.words.empty() && !ToInt(args.words[0], status)) {
            error = "quit needs a whole-number status";
            return Outcome::Fail;
        }
        Application::Quit(static_cast<int>(status));
        return Outcome::Yield;
    }
    if (auto it = Commands().find(command); it != Commands().end()) {
        error = it->second(args);
        return error.empty() ? Outcome::Yield : Outcome::Fail;
    }
    error = "unknown command '" + command + "'";
    return Outcome::Fail;
}

}  // namespace platform
