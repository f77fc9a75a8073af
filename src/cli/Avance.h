// The progress line of a long export on a terminal: lines written and the
// time since the start, redrawn at most a few times a second and cleared at
// the end, so that the terminal is left as it was. A console that takes no
// escape codes (an older Windows console) is redrawn with blanks over the
// previous text instead of "erase to the end of the line".
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

#include "../export/Textos.h"

namespace velorina::cli {

class Avance {
 public:
  using Reloj = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::milliseconds kIntervalo{250};

  explicit Avance(std::ostream& salida, Reloj reloj = [] { return std::chrono::steady_clock::now(); },
                  bool conEscapes = true);
  ~Avance() { Borra(); }
  Avance(const Avance&) = delete;
  Avance& operator=(const Avance&) = delete;

  // Lines written so far: drawn at the first call, then once the interval
  // has passed since the last drawing.
  void Lineas(long n);
  // Clears the line when one is shown (before any other message, and at the end).
  void Borra();

 private:
  std::ostream& salida_;
  Reloj reloj_;
  std::chrono::steady_clock::time_point inicio_;
  std::chrono::steady_clock::time_point ultima_{};
  bool visible_ = false;
  bool dibujada_ = false;
  bool conEscapes_;
  std::size_t ancho_ = 0;  // characters shown on the line, for the blanks without escape codes
};

// The text is the engines' own, the same the export windows show.
using velorina::TextoAvance;

}  // namespace velorina::cli
