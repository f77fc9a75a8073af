#include "LecturaAdelantada.h"

#include <system_error>

namespace velorina::motor {

Precarga::Precarga(std::function<void()> trabajo) {
  auto seguro = [t = std::move(trabajo)] {
    try {
      t();
    } catch (...) {
      // A table not read is a table not kept: its look-ups go to the query.
    }
  };
  try {
    futuro_ = std::async(std::launch::async, seguro);
  } catch (const std::system_error&) {
    seguro();  // no thread to spare: read them now
  }
}

Precarga::~Precarga() { Espera(); }

void Precarga::Espera() {
  if (futuro_.valid()) futuro_.get();
}

ConsultaAdelantada::ConsultaAdelantada(const MdMovi& cfg, const std::string& nombre, std::string sql)
    : sql_(std::move(sql)) {
  std::string cadena;
  try {
    cadena = ArmaConexion(cfg, nombre);
  } catch (...) {
    return;  // the run meets the same failure in its turn
  }
  auto abre = [this, cadena = std::move(cadena)] {
    try {
      cnn_.Open(cadena);
      rs_.Open(sql_, cnn_);
      // Its rows are read while the run still waits for the earlier query's.
      rs_.Vuelca();
    } catch (...) {
      // Opened again in its turn, where a failure reaches the user.
      rs_.Close();
    }
  };
  try {
    futuro_ = std::async(std::launch::async, std::move(abre));
  } catch (const std::system_error&) {
    // No thread to spare: the query is opened in its turn.
  }
}

ConsultaAdelantada::~ConsultaAdelantada() {
  if (futuro_.valid()) futuro_.wait();
}

bool ConsultaAdelantada::Toma(const std::string& sql, Recordset& rs, Conexion& cnn) {
  if (!futuro_.valid()) return false;
  futuro_.get();
  if (!rs_.Abierto() || sql != sql_) return false;
  cnn.Close();
  cnn.Toma(cnn_);
  rs.Close();
  rs.Toma(rs_);
  return true;
}

}  // namespace velorina::motor
