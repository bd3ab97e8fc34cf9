// The screens the windowed tests run on. The offscreen platform's own screen
// (800 by 800 pixels) is smaller than the main window; the tests get a
// desktop's screen, the primary one, and beside it a laptop's and a
// netbook's, on which a window kept on a larger screen must fit.
// test_screens.json describes the same screens to the platform.
#pragma once

#include <QRect>

namespace testscreens {

// The platform as the tests name it.
inline constexpr const char* kPlatform = "offscreen:configfile=" KV_TEST_SCREENS;

inline const QRect kDesktop(0, 0, 1920, 1200);
inline const QRect kLaptop(1920, 0, 1366, 768);
inline const QRect kNetbook(3286, 0, 1024, 600);

}  // namespace testscreens
