// Work of a run done ahead on threads of its own while the run waits on
// something else: the look-up tables read while the main query opens, and
// a later query opened while an earlier one is read.
#pragma once

#include <functional>
#include <future>
#include <string>

#include "../platform/db/Conexion.h"
#include "../settings/MdMovi.h"

namespace velorina::motor {

// Look-up tables read on another thread while the run's main query starts.
// Until Espera the work owns the connections it reads (never the main
// query's) and never reaches the user; a table it cannot read is just not
// kept. The destructor waits as well.
class Precarga {
 public:
  explicit Precarga(std::function<void()> trabajo);
  ~Precarga();
  Precarga(const Precarga&) = delete;
  Precarga& operator=(const Precarga&) = delete;
  void Espera();

 private:
  std::future<void> futuro_;
};

// A later query of the run opened ahead, on a connection and a thread of
// its own, while the run reads an earlier one: on a server its plan (a sort,
// most often) runs there meanwhile. Nothing of it reaches the user: the run
// takes it when it gets to that query, and opens the query as usual when the
// early open failed. The destructor waits for the open, then closes it.
class ConsultaAdelantada {
 public:
  ConsultaAdelantada(const MdMovi& cfg, const std::string& nombre, std::string sql);
  ~ConsultaAdelantada();
  ConsultaAdelantada(const ConsultaAdelantada&) = delete;
  ConsultaAdelantada& operator=(const ConsultaAdelantada&) = delete;
  // Hands over the query when it was opened with `sql`, its connection to
  // `cnn`; false otherwise.
  bool Toma(const std::string& sql, Recordset& rs, Conexion& cnn);

 private:
  std::string sql_;
  Conexion cnn_;
  Recordset rs_;
  std::future<void> futuro_;
};

}  // namespace velorina::motor
