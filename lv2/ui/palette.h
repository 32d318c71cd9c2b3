// The face's colours, one place, so that the painter and the tests that look for them agree.
#pragma once

#include <cstdint>

namespace kestrune::lv2::ui {

struct Colour {
    double red;
    double green;
    double blue;

    // As 8-bit channels, the way a window's pixels hold it.
    uint8_t red8() const { return static_cast<uint8_t>(red * 255 + 0.5); }
    uint8_t green8() const { return static_cast<uint8_t>(green * 255 + 0.5); }
    uint8_t blue8() const { return static_cast<uint8_t>(blue * 255 + 0.5); }
};

namespace palette {

inline constexpr Colour kBackground{0.106, 0.114, 0.133};
inline constexpr Colour kPanel{0.149, 0.161, 0.192};
inline constexpr Colour kPanelEdge{0.259, 0.282, 0.329};
inline constexpr Colour kText{0.898, 0.910, 0.925};
inline constexpr Colour kDimText{0.580, 0.604, 0.651};
inline constexpr Colour kCentreLine{0.220, 0.235, 0.275};
inline constexpr Colour kWave{0.314, 0.769, 0.784};
inline constexpr Colour kClippedWave{1.0, 0.596, 0.200};
inline constexpr Colour kPlayHead{1.0, 0.894, 0.431};
inline constexpr Colour kMarker{0.788, 0.525, 1.0};
inline constexpr Colour kRecording{0.898, 0.184, 0.169};
inline constexpr Colour kRecordingPanel{0.243, 0.090, 0.098};
inline constexpr Colour kButton{0.204, 0.220, 0.263};
inline constexpr Colour kButtonPressed{0.341, 0.369, 0.431};
inline constexpr Colour kButtonLit{0.173, 0.353, 0.514};
inline constexpr Colour kAccent{0.314, 0.769, 0.784};
inline constexpr Colour kTrack{0.231, 0.247, 0.290};

}  // namespace palette

}  // namespace kestrune::lv2::ui
