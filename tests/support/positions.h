#pragma once

#include <cstdint>
#include <ostream>

#include "match/match.h"

// A box's position as (left, top), for placing boxes and comparing.
struct Pos {
    int32_t left;
    int32_t top;
    bool operator==(const Pos&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Pos& p)
{
    return os << '(' << p.left << ", " << p.top << ')';
}

inline void place(match::Box& box, Pos p)
{
    box.left = p.left;
    box.top = p.top;
}

inline Pos posOf(const match::Box& box)
{
    return {box.left, box.top};
}

// How a failed comparison shows the match's values.
namespace match {

inline void PrintTo(const Box& box, std::ostream* os)
{
    *os << "{left " << box.left << ", top " << box.top << ", " << box.width << "x" << box.height << "}";
}

inline void PrintTo(const Velocity& velocity, std::ostream* os)
{
    *os << "{dx " << int{velocity.dx} << ", dy " << int{velocity.dy} << "}";
}

}  // namespace match
