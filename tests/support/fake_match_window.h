#pragma once

#include <functional>
#include <string>
#include <vector>

#include "match/match_window.h"
#include "platform/control.h"

// A main window made of plain objects, laid out as the real one is created:
// outer size 750 by 500, the 16 by 30 ball, 36 by 48 paddles, scores "0".
// Messages are recorded; onMessage, when set, runs while a message is "open".
struct FakeMatchWindow : match::MatchWindow {
    int32_t width = 750;
    int32_t height = 500;
    platform::PlainControl ballBox{352, 184, 16, 30};
    platform::PlainControl goBox{0, 0, 36, 48};
    platform::PlainControl go2Box{704, 0, 36, 48};
    platform::PlainText sc1Text{"0"};
    platform::PlainText sc2Text{"0"};
    platform::PlainText label1Text;
    platform::PlainText label2Text;
    std::vector<std::string> messages;
    std::function<void()> onMessage;

    int32_t Width() const override { return width; }
    int32_t Height() const override { return height; }
    platform::ControlGeometry& ball() override { return ballBox; }
    platform::ControlGeometry& go() override { return goBox; }
    platform::ControlGeometry& go2() override { return go2Box; }
    platform::TextControl& sc1() override { return sc1Text; }
    platform::TextControl& sc2() override { return sc2Text; }
    platform::TextControl& Label1() override { return label1Text; }
    platform::TextControl& Label2() override { return label2Text; }
    void ShowMessage(const std::string& text) override
    {
        messages.push_back(text);
        if (onMessage)
            onMessage();
    }
};
