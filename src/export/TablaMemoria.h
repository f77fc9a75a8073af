// A look-up table held in memory for a run: keys kept as the database
// engine compares them, in one packed store with an open-addressing index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "../platform/db/Conexion.h"

namespace velorina::motor {

// A look-up table read once per run, so that most look-ups need no query.
// With the engine's rules for comparing text known (Conexion::Reglas), keys
// are kept as the engine compares them and the table answers as the query
// would; a key the rules cannot settle (letters beyond ASCII where case or
// blanks are set aside) is left to the query. With the rules unknown, keys
// are compared loosely (case, blanks and leading zeros of digits set aside),
// which every engine's equality is at least as strict as: a key with no
// loose match has no row; one byte-equal to the only row of its loose key has
// exactly that row; anything else is left to the real query. Rows of one key
// that keep the same text are one answer. Each row keeps one text (or Null)
// in a packed store; tables above `tope` rows are not kept, so memory stays
// bounded whatever the size of the data.
class TablaMemoria {
 public:
  enum class Hallazgo { Ninguna, Una, Consulta };
  struct Dato {
    bool nulo = false;
    std::string_view texto;
  };
  // What is kept of the current row besides its key; `auxiliar` may hold the text.
  using Resume = std::function<Dato(Recordset& rs, std::string& auxiliar)>;

  // Reads `sql`: its first columns are the key, one for each letter of
  // `sondas`, which says how the look-up passes that part: "T" as text, "E"
  // as a whole number. Any failure just leaves the table unused. Under known
  // `reglas` a stored key of another kind than its part, or one the rules
  // cannot settle, brings the whole table back to the loose comparison.
  void Carga(Conexion& cnn, const char* sql, std::string_view sondas, const Resume& resume, const ReglasTexto& reglas,
             std::size_t tope = kTopeFilas);
  bool Cargada() const { return cargada_; }
  // With Una, `dato` is the row's (valid until the next Carga).
  Hallazgo Busca(std::initializer_list<std::string_view> clave, Dato& dato);

  static constexpr std::size_t kTopeFilas = 150000;

 private:
  static constexpr std::uint32_t kMisma = 0xFFFFFFFFu;  // exact key equal to the loose one
  static constexpr std::size_t kBytesPorFila = 48;      // keys and text of a row, reserved ahead
  struct Entrada {
    std::uint32_t inicio;        // in arena_: loose key, exact key (unless kMisma), text
    std::uint32_t largoHolgada;
    std::uint32_t largoExacta;
    std::uint32_t largoDato;
    bool nulo;
    bool varias;  // more than one answer for the loose key
  };
  // The key part as the table keeps it; false when the rules cannot settle it.
  bool Holgada(std::string_view parte, std::string& destino) const;
  static void Exacta(std::string_view parte, std::string& destino);
  // True when done; false when the keys cannot be kept under the rules.
  bool Lee(Conexion& cnn, const char* sql, std::string_view sondas, const Resume& resume, std::size_t tope);
  void Vacia();
  // The slot of a key (its entry, or the empty slot where it would go).
  std::size_t Ranura(std::string_view holgada, std::size_t huella) const;
  void Crece();
  std::string_view ClaveDe(const Entrada& e) const { return {arena_.data() + e.inicio, e.largoHolgada}; }
  std::string_view DatoDe(const Entrada& e) const {
    return {arena_.data() + e.inicio + e.largoHolgada + (e.largoExacta == kMisma ? 0 : e.largoExacta), e.largoDato};
  }

  bool cargada_ = false;
  ReglasTexto reglas_;  // conocidas false: the loose comparison
  std::string arena_;
  std::vector<Entrada> entradas_;
  // Open addressing. A slot and its key's hash side by side: a probe reads
  // one cache line, not two.
  struct Casilla {
    std::uint32_t entrada;  // 0 empty, else entry + 1
    std::uint32_t huella;   // the hash of its key, compared first
  };
  std::vector<Casilla> ranuras_;
  std::string holgada_, exacta_;
};

}  // namespace velorina::motor
