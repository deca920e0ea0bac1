#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// The application title derived from the executable's path: the directory
// part goes, the name is cut at its first full stop, and every character after
// the first is lower-cased, letter by letter in any script ("PLAY.EXE" ->
// "Play", "Court.old.exe" -> "Court", "ТЕННИС" -> "Теннис"). The name is
// UTF-8, as the file system gives it.
std::string titleFromExecutablePath(std::string_view executablePath);

// The caption of every message window and error box, derived anew from the
// running executable's path.
std::string applicationTitle();

}  // namespace toolkit
