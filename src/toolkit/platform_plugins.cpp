/*
 * Builds the list of folders that may hold Qt platform plugins, then answers queries about such a
 * list from the metadata of the plugin files in it. Both queries scan through findPlugins, whose
 * callback decides whether to stop early or go on. Nothing is cached, so each query reads the
 * folders again.
 */
#include "toolkit/platform_plugins.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibrary>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace toolkit {
namespace {

// What every platform plugin declares itself to be.
constexpr char kPlatformInterface[] = "org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface";

void addFolders(std::vector<std::string>& folders, const char* list, const char* below)
{
    // Null when the environment variable is unset. Otherwise "/a::/b" with "/platforms" adds
    // "/a/platforms" and "/b/platforms", the empty part being skipped.
    if (!list)
        return;
    for (const QString& folder : QString::fromLocal8Bit(list).split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders.push_back((folder + QString::fromLatin1(below)).toStdString());
}

// The platforms one plugin file provides; none for a file that is no
// platform plugin.
QStringList platformsOf(const QString& file)
{
    // A file that is no Qt plugin gives an empty object, whose missing IID fails the prefix test
    // below.
    const QJsonObject metaData = QPluginLoader(file).metaData();
    if (!metaData.value(QLatin1String("IID")).toString().startsWith(QLatin1String(kPlatformInterface)))
        return {};
    QStringList keys;
    // Lower-cased here and in hasPlatformPlugin, so that the two sides compare without regard to
    // case.
    for (const QJsonValue key :
         metaData.value(QLatin1String("MetaData")).toObject().value(QLatin1String("Keys")).toArray())
        keys << key.toString().toLower();
    return keys;
}

// Calls `found` with the platforms of each plugin in the folders, in order,
// until it returns true.
template <typename Found>
bool findPlugins(const std::vector<std::string>& folders, Found found)
{
    for (const std::string& folder : folders) {
        const QDir directory(QString::fromStdString(folder));
        // A folder that does not exist lists no files and is passed over.
        for (const QString& name : directory.entryList(QDir::Files | QDir::Readable, QDir::Name)) {
            // isLibrary judges by the file name alone, which spares opening other files.
            if (QLibrary::isLibrary(name) && found(platformsOf(directory.filePath(name))))
                return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> platformPluginFolders(std::optional<std::string_view> optionFolder)
{
    std::vector<std::string> folders;
    // Qt takes these two whole, as one folder each.
    if (const char* folder = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"); folder && *folder)
        folders.emplace_back(folder);
    if (optionFolder && !optionFolder->empty())
        folders.emplace_back(*optionFolder);
    addFolders(folders, std::getenv("QT_PLUGIN_PATH"), "/platforms");
    folders.push_back((QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")).toStdString());
    std::error_code failed;
    // With the error code a failed read does not throw; the program's folder is then left out.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed)
        folders.push_back((program.parent_path() / "platforms").string());
    return folders;
}

bool hasPlatformPlugin(const std::vector<std::string>& folders, std::string_view name)
{
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toLower();
    return findPlugins(folders, [&](const QStringList& platforms) { return platforms.contains(wanted); });
}

std::vector<std::string> installedPlatforms(const std::vector<std::string>& folders)
{
    std::vector<std::string> installed;
    findPlugins(folders, [&](const QStringList& platforms) {
        for (const QString& platform : platforms)
            installed.push_back(platform.toStdString());
        // Never stops the scan, so that every folder is read.
        return false;
    });
    // unique drops only neighbouring duplicates, hence the sort: xcb, wayland, xcb becomes
    // wayland, xcb.
    std::sort(installed.begin(), installed.end());
    installed.erase(std::unique(installed.begin(), installed.end()), installed.end());
    return installed;
}

}  // namespace toolkit
