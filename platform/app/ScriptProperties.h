#pragma once
// The scripted driver's built-in object properties and its scene-tree dump.
#include <string>
#include <utility>
#include <vector>

#include "platform/app/ScriptDriver.h"

namespace platform {

// exists, active, activeSelf, name, path, childCount, position.x, … (see ScriptDriver.h).
std::vector<std::pair<std::string, ScriptDriver::Property>> BuiltInScriptProperties();
// Numbers as the driver prints and compares them: up to 6 significant digits.
std::string FormatScriptNumber(double value);
// Every loaded scene as JSON: names, active flags, positions, component types, children.
std::string DumpSceneTreeJson();

}  // namespace platform
