#include "ads/networks/DeviceTypeChecker.h"

#include <algorithm>
#include <cmath>

#include "platform/device/Device.h"

float DeviceTypeChecker::DiagonalInches(int width, int height, float dpi) {
  float w = static_cast<float>(width) / dpi;
  float h = static_cast<float>(height) / dpi;
  return std::sqrt(w * w + h * h);
}

ENUM_Device_Type DeviceTypeChecker::TypeOf(int width, int height, float dpi) {
  int longer = std::max(width, height), shorter = std::min(width, height);
  // A zero side gives no ratio: such a screen is no tablet.
  int quotient = shorter > 0 ? longer / shorter : 0;
  float diagonal = DiagonalInches(width, height, dpi);
  // A diagonal that is not a number compares false: a phone.
  return diagonal > 6.5f && shorter > 0 && quotient < 2 ? ENUM_Device_Type::Tablet : ENUM_Device_Type::Phone;
}

float DeviceTypeChecker::DeviceDiagonalSizeInInches() {
  return DiagonalInches(eng::Screen::width(), eng::Screen::height(), eng::Screen::dpi());
}

ENUM_Device_Type DeviceTypeChecker::GetDeviceType() {
  return TypeOf(eng::Screen::width(), eng::Screen::height(), eng::Screen::dpi());
}
