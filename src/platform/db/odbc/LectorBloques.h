// The blocks of a statement read ahead on a thread of their own, shared by
// the provider's cursor and the benchmark's floor (bench/piso.cpp), which
// measures what handing them over costs.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

#include "AjustesOdbc.h"

namespace velorina::odbc {

// Reads blocks ahead on a thread of its own, into kJuegos sets of bound
// arrays taken in turn, so that the server produces the next blocks while
// the rows of this one are converted. `trae(j)` fetches the next block into
// set j and returns SQL_NO_DATA at the end; it throws the driver's error.
class Lector {
 public:
  Lector(std::function<SQLRETURN(int)> trae, int enUso) : trae_(std::move(trae)), enUso_(enUso) {
    lleno_[enUso] = true;
    siguiente_ = (enUso + 1) % kJuegos;
    hilo_ = std::thread([this] { Corre(); });
  }
  ~Lector() {
    {
      std::lock_guard<std::mutex> g(m_);
      parar_ = true;
    }
    cv_.notify_all();
    hilo_.join();
  }
  Lector(const Lector&) = delete;
  Lector& operator=(const Lector&) = delete;

  // Gives the set in use back and waits for the next block: its set, and in
  // `rc` what the fetch returned.
  int Siguiente(SQLRETURN& rc) {
    std::unique_lock<std::mutex> l(m_);
    if (enUso_ >= 0) lleno_[enUso_] = false;
    enUso_ = -1;
    cv_.notify_all();
    const int j = siguiente_;
    cv_.wait(l, [&] { return lleno_[j] || terminado_; });
    if (!lleno_[j]) {  // the reader stopped at an error already handed over
      if (error_) std::rethrow_exception(error_);
      rc = SQL_NO_DATA;
      return j;
    }
    enUso_ = j;
    siguiente_ = (j + 1) % kJuegos;
    if (errores_[j]) {
      lleno_[j] = false;
      enUso_ = -1;
      std::rethrow_exception(errores_[j]);
    }
    rc = rc_[j];
    return j;
  }

 private:
  void Corre() {
    for (int j = siguiente_;; j = (j + 1) % kJuegos) {
      {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [&] { return parar_ || !lleno_[j]; });
        if (parar_) break;
      }
      SQLRETURN rc = SQL_ERROR;
      std::exception_ptr error;
      try {
        rc = trae_(j);
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard<std::mutex> g(m_);
        rc_[j] = rc;
        errores_[j] = error;
        if (error) error_ = error;
        lleno_[j] = true;
      }
      cv_.notify_all();
      if (error || rc == SQL_NO_DATA) break;
    }
    std::lock_guard<std::mutex> g(m_);
    terminado_ = true;
    cv_.notify_all();
  }

  std::function<SQLRETURN(int)> trae_;
  std::mutex m_;
  std::condition_variable cv_;
  bool lleno_[kJuegos] = {};
  SQLRETURN rc_[kJuegos] = {};
  std::exception_ptr errores_[kJuegos], error_;
  int enUso_ = -1;
  int siguiente_ = 0;
  bool parar_ = false;
  bool terminado_ = false;
  std::thread hilo_;
};

}  // namespace velorina::odbc
