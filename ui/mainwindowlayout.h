#pragma once

#include <QRect>

// Where everything sits on the 330 x 140 main window. One place, so the look stays deliberate:
// a title row (icon, running string, window buttons), the display (LCD block on the left, the
// visualisation on the right), the position and volume row, and the button row with the
// play-mode indicators. Margins are 5 pixels left and right, rows are 4 apart.
namespace qor::mainlayout {

inline constexpr QSize kWindow{330, 140};

// Title row
inline constexpr QRect kIcon{7, 6, 24, 24};
inline constexpr QRect kRunString{36, 11, 205, 13};
inline constexpr QRect kStayOnTop{248, 9, 17, 17};
inline constexpr QRect kTray{270, 9, 17, 17};
inline constexpr QRect kMinimise{289, 9, 17, 17};
inline constexpr QRect kClose{308, 9, 17, 17};

// Display row: the LCD block and what is drawn on it
inline constexpr QRect kDisplay{5, 34, 226, 42};
inline constexpr QRect kPlayState{13, 41, 6, 7}; // the play icon sits one pixel further right
inline constexpr QRect kTime{24, 38, 72, 20};
inline constexpr QRect kPercent{24, 64, 20, 5};
inline constexpr QRect kLength{50, 64, 23, 5};
inline constexpr QRect kFormat{112, 40, 26, 7};
inline constexpr QRect kBitrate{142, 40, 28, 7};
inline constexpr QRect kSampleRate{174, 40, 28, 7};
inline constexpr QRect kModes{112, 61, 14, 9}; // the first of four, 18 apart
inline constexpr int kModeStep = 18;
inline constexpr QRect kSpectrum{235, 35, 90, 40};

// Position and volume row
inline constexpr QRect kPosition{5, 81, 234, 14};
inline constexpr QRect kMute{242, 82, 11, 12};
inline constexpr QRect kVolume{254, 81, 71, 14};

// Button row: transport on the left, the window openers on the right
inline constexpr QRect kPrevious{8, 106, 23, 23};
inline constexpr QRect kPlay{34, 106, 23, 23}; // pause in the same place
inline constexpr QRect kStop{60, 106, 23, 23};
inline constexpr QRect kNext{86, 106, 23, 23};
inline constexpr QRect kOpen{250, 106, 23, 23};
inline constexpr QRect kPlaylist{276, 106, 23, 23};
inline constexpr QRect kOptions{302, 106, 23, 23};

} // namespace qor::mainlayout
