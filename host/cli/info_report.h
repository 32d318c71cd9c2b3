// The `info` command's output: a text for people, or JSON for programs.
#pragma once

#include <string>

#include "host/plugin/plugin_info.h"

namespace kestrune {

std::string textReport(const PluginInfo& info);
// "0x50726f62".
std::string hexId(int32_t id);
// A JSON string literal; bytes above 127 are taken as Latin-1, so that any name a plug-in gives
// makes valid JSON.
std::string jsonString(const std::string& text);
std::string jsonReport(const PluginInfo& info);

}  // namespace kestrune
