#pragma once

// The embedded pictures, by their resource paths.
namespace artwork {

inline constexpr char kPaddle1[] = ":/paddle1.bmp";  // player 1, 16 colours
inline constexpr char kPaddle2[] = ":/paddle2.bmp";  // player 2, 256 colours
inline constexpr char kIcon[] = ":/quov.png";
inline constexpr char kAboutFlames[] = ":/about.jpg";

}  // namespace artwork
