#pragma once
// The phone-or-tablet rule that sizes banners: a tablet has a diagonal above 6.5 inches and a screen no
// more than twice as long as it is wide (in whole multiples).
enum class ENUM_Device_Type { Tablet = 0, Phone = 1, other = 2 };

class DeviceTypeChecker {
 public:
  static float DeviceDiagonalSizeInInches();
  static ENUM_Device_Type GetDeviceType();
  // The same rule for a given screen (pixels and dots per inch).
  static float DiagonalInches(int width, int height, float dpi);
  static ENUM_Device_Type TypeOf(int width, int height, float dpi);
};
