#pragma once
// The application-wide cursor as a setting: the hourglass or the default.
// At most one override cursor is ever installed.

namespace vortelia::platform {

class AppCursor {
public:
  static void SetHourGlass();
  static void SetDefault();
  static bool IsHourGlass();
};

} // namespace vortelia::platform
