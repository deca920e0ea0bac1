#pragma once

#include <string>

#include "match/match.h"

namespace options {

// The match's options: the three loads that read the options file into the
// match. The file's path, formed once by the start-up load, lives here; the
// texts each load reads, and the next load's defaults, live in the match.
class MatchOptions {
public:
    explicit MatchOptions(match::Match& match) : match_(match) {}

    // The main window's creation: forms the path, writes the defaults into a
    // file that did not exist, then loads. Play, scores and positions stay.
    void loadAtStartup();
    // Options > Defaults: writes the defaults over whatever the file holds,
    // loads them and restarts the match.
    void restoreDefaults();
    // Options > Settings, once the dialog has closed: loads what the dialog
    // left in the file and restarts the match.
    void loadAfterSettings();

    const std::string& path() const { return path_; }

private:
    void load(int stepOffset);

    match::Match& match_;
    std::string path_;
};

}  // namespace options
