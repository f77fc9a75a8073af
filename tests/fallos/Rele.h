// A TCP relay in front of the test server. The program reaches the server
// through it; the test takes the "server" away and brings it back, or cuts
// the connections in the middle of a run, without touching the real server
// that other tests share.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velorina::fallos {

class Rele {
 public:
  // Takes a free loopback port. Nothing is accepted until Abre: a
  // connection to the port is refused.
  Rele(std::string host, int puertoServidor);
  ~Rele();
  Rele(const Rele&) = delete;
  Rele& operator=(const Rele&) = delete;

  int puerto() const { return puerto_; }
  void Abre();   // the server is back: connections go through
  void Corta();  // every open connection is cut at once; new ones still go through
  void Cierra(); // cut, and new connections are refused again

 private:
  enum class Orden { Nada, Abre, Corta, Cierra, Termina };
  void Bucle();
  void Manda(Orden o);
  void Ejecuta(Orden o);
  void CortaTodo();
  int Conecta();

  std::string host_;
  int puertoServidor_;
  int puerto_ = 0;
  int escucha_ = -1;  // bound; listening only while open
  int aviso_[2] = {-1, -1};
  std::vector<std::pair<int, int>> pares_;  // program side, server side
  std::mutex m_;
  std::condition_variable cv_;
  Orden orden_ = Orden::Nada;
  bool abierto_ = false;
  std::thread hilo_;
};

}  // namespace velorina::fallos
