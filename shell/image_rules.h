// Pixel rules of the resource images: the greyed copies of toolbar images and the
// reduction of transparent images for displays below 32 bits per pixel. Pixels are
// 4 bytes: blue, green, red, alpha. Portable: the native tests reach it.
#pragma once

#include <cstdint>

// Greys one pixel: grey = int((0.3 R + 0.5 G + 0.2 B) * 0.43 + 120) - 70 (50..159) in
// blue, green and red; alpha kept when 100 or more, else halved.
void GreyPixel(const uint8_t source[4], uint8_t destination[4]);

// One pixel of the 24-bit reduction: the colour when alpha is above 126, else light
// grey (192, 192, 192). Writes blue, green, red.
void ReducePixel(const uint8_t source[4], uint8_t destination[3]);
