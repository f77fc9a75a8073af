// Window layouts are given in twips; the screen has 15 twips per pixel.
#pragma once

#include <QRect>

namespace velorina {

constexpr int TwipsPorPixel = 15;

constexpr int Tw(int twips) { return (twips + TwipsPorPixel / 2) / TwipsPorPixel; }

inline QRect TwRect(int izquierda, int arriba, int ancho, int alto) {
  return QRect(Tw(izquierda), Tw(arriba), Tw(ancho), Tw(alto));
}

// A rectangle given in twips, in pixels.
inline QRect TwRect(const QRect& twips) { return TwRect(twips.x(), twips.y(), twips.width(), twips.height()); }

}  // namespace velorina
