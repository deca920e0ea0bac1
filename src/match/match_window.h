#pragma once

#include <cstdint>
#include <string>

#include "platform/control.h"

namespace match {

// What the match sees of the main window. Width and Height are the outer size
// (frame, caption and menu bar included), from which every limit is measured;
// they are read anew at each use. ShowMessage is modal: it returns when the
// player has closed the message, and ticks may arrive meanwhile.
class MatchWindow {
public:
    virtual ~MatchWindow() = default;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual platform::ControlGeometry& ball() = 0;
    virtual platform::ControlGeometry& go() = 0;
    virtual platform::ControlGeometry& go2() = 0;
    virtual platform::TextControl& sc1() = 0;
    virtual platform::TextControl& sc2() = 0;
    virtual platform::TextControl& Label1() = 0;
    virtual platform::TextControl& Label2() = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace match
