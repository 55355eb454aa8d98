#pragma once

namespace engine {

enum class ScreenOrientation {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5
};

struct Screen {
  static inline int width = 540;
  static inline int height = 960;
  // Pixels along each edge that a notch or a home bar may cover (a phone page's safe-area
  // insets): root canvases keep the UI inside the rest.
  static inline int safeLeft = 0, safeRight = 0, safeTop = 0, safeBottom = 0;
  // While set (a level runs), a phone keeps its screen on and a page asks for full screen.
  static inline bool keepAwake = false;
  static inline ScreenOrientation orientation = ScreenOrientation::Portrait;
  static inline bool autorotateToPortrait = true;
  static inline bool autorotateToPortraitUpsideDown = true;
  static inline bool autorotateToLandscapeLeft = true;
  static inline bool autorotateToLandscapeRight = true;
};

struct Application {
  static inline int targetFrameRate = -1;
  static inline bool isHeadless = true;
};

}  // namespace engine
