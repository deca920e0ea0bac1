#pragma once

#include <functional>
#include <string>
#include <vector>

#include "match/match.h"

// Takes the win announcements in place of the modal message: each is
// recorded, and onMessage, when set, runs while the message is "open".
struct RecordingAnnouncer : match::WinAnnouncer {
    std::vector<std::string> messages;
    std::function<void()> onMessage;

    void announceWin(const std::string& message) override
    {
        messages.push_back(message);
        if (onMessage)
            onMessage();
    }
};
