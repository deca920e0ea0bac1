#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

// The folders Qt searches for its platform plugins, in Qt's order: the one
// named by QT_QPA_PLATFORM_PLUGIN_PATH, the one given to Qt's
// -platformpluginpath option (`optionFolder`), then "platforms" under each
// folder of QT_PLUGIN_PATH, under Qt's own plugin folder and beside the
// program. Needs no application object.
std::vector<std::string> platformPluginFolders(std::optional<std::string_view> optionFolder);

// Whether a plugin in these folders provides the platform `name` ("xcb",
// "wayland"), matched without regard to case as Qt matches it. Reads each
// plugin's metadata and loads none of them.
bool hasPlatformPlugin(const std::vector<std::string>& folders, std::string_view name);

// The platforms the plugins in these folders provide, sorted, each once.
std::vector<std::string> installedPlatforms(const std::vector<std::string>& folders);

}  // namespace toolkit
