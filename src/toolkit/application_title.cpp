#include "toolkit/application_title.h"

#include <QCoreApplication>
#include <QString>
#include <algorithm>

namespace toolkit {
namespace {

// The length in bytes of the UTF-8 character that `lead` starts; a stray
// continuation byte counts as a character of its own.
std::size_t characterLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

}  // namespace

std::string titleFromExecutablePath(std::string_view executablePath)
{
    const auto slash = executablePath.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
    name = name.substr(0, name.find('.'));
    if (name.empty())
        return {};
    const std::size_t first = std::min(characterLength(static_cast<unsigned char>(name.front())), name.size());
    const QString rest = QString::fromUtf8(name.data() + first, static_cast<qsizetype>(name.size() - first));
    return std::string(name.substr(0, first)) + rest.toLower().toStdString();
}

std::string applicationTitle()
{
    return titleFromExecutablePath(QCoreApplication::applicationFilePath().toStdString());
}

}  // namespace toolkit
