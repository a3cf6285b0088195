#include "shell/image_rules.h"

void GreyPixel(const uint8_t source[4], uint8_t destination[4]) {
  const double b = source[0], g = source[1], r = source[2];
  const int grey = int((0.3 * r + 0.5 * g + 0.2 * b) * 0.43 + 120) - 70;
  destination[0] = destination[1] = destination[2] = uint8_t(grey);
  destination[3] = source[3] >= 100 ? source[3] : uint8_t(source[3] / 2);
}

void ReducePixel(const uint8_t source[4], uint8_t destination[3]) {
  const bool opaque = source[3] > 126;
  for (int i = 0; i < 3; ++i)
    destination[i] = opaque ? source[i] : 192;
}
