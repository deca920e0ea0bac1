#pragma once

#include <cstdint>
#include <ostream>

#include "platform/control.h"

// A control's position as (Left, Top), for placing controls and comparing.
struct Pos {
    int32_t left;
    int32_t top;
    bool operator==(const Pos&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Pos& p)
{
    return os << '(' << p.left << ", " << p.top << ')';
}

inline void Place(platform::ControlGeometry& control, Pos p)
{
    control.SetLeft(p.left);
    control.SetTop(p.top);
}

inline Pos PosOf(const platform::ControlGeometry& control)
{
    return {control.Left(), control.Top()};
}
