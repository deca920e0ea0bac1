#pragma once

#include <string_view>

// The options file a first start writes: the five defaults in key order, six
// lines of 72 bytes.
inline constexpr std::string_view kFirstStartFile =
    "[Options]\r\n"
    "name1=Player1\r\n"
    "name2=Player2\r\n"
    "speedball=5\r\n"
    "speed=5\r\n"
    "score=5\r\n";
