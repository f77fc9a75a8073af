/*
 * Forwards TCP bytes between program connections accepted on a loopback port and fresh connections
 * to the real server, with one background thread doing all the socket work. The caller's thread
 * puts an order in orden_ under m_, then writes a byte to the aviso_ pipe to wake that thread's
 * poll. Manda then waits on cv_ until the thread has run the order and reset orden_ to Nada. While
 * the thread runs, only it touches pares_, escucha_ and abierto_; the destructor touches them only
 * after join.
 */
#include "Rele.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace velorina::fallos {

namespace {

// Accepts only a numeric IPv4 address (inet_pton) and throws otherwise; the port is cut to 16
// bits.
sockaddr_in Direccion(const std::string& host, int puerto) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(puerto));
  if (::inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) throw std::runtime_error("host no válido: " + host);
  return a;
}

// Writes everything; false when the other side is gone.
bool EscribeTodo(int fd, const char* p, ssize_t n) {
  while (n > 0) {
    // MSG_NOSIGNAL turns a peer that has gone into a failed send instead of a SIGPIPE that would
    // kill the test process.
    ssize_t k = ::send(fd, p, static_cast<size_t>(n), MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= k;
  }
  return true;
}

// A loopback socket bound to `puerto` (0: any free one), not listening.
int Enlaza(int puerto) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int uno = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
  sockaddr_in a = Direccion("127.0.0.1", puerto);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    throw std::runtime_error(std::string("bind: ") + std::strerror(errno));
  return fd;
}

}  // namespace

Rele::Rele(std::string host, int puertoServidor) : host_(std::move(host)), puertoServidor_(puertoServidor) {
  // Port 0 lets the kernel pick a free port; getsockname reads it back into puerto_, which Cierra
  // reuses so puerto() never changes.
  escucha_ = Enlaza(0);
  sockaddr_in a{};
  socklen_t largo = sizeof a;
  ::getsockname(escucha_, reinterpret_cast<sockaddr*>(&a), &largo);
  puerto_ = ntohs(a.sin_port);
  if (::pipe2(aviso_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  hilo_ = std::thread([this] { Bucle(); });
}

Rele::~Rele() {
  // Termina makes Bucle return without notifying, so Manda does not wait and join does; after that
  // CortaTodo can run here without racing the thread.
  Manda(Orden::Termina);
  hilo_.join();
  CortaTodo();
  ::close(escucha_);
  ::close(aviso_[0]);
  ::close(aviso_[1]);
}

void Rele::Abre() { Manda(Orden::Abre); }
void Rele::Corta() { Manda(Orden::Corta); }
void Rele::Cierra() { Manda(Orden::Cierra); }

// In the relay's thread only.
void Rele::Ejecuta(Orden o) {
  if (o == Orden::Corta || o == Orden::Cierra) CortaTodo();
  if (o == Orden::Abre && !abierto_) {
    if (::listen(escucha_, 16) != 0) throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
    abierto_ = true;
  }
  if (o == Orden::Cierra && abierto_) {
    // A listening socket cannot stop listening: a new one on the same port.
    ::close(escucha_);
    escucha_ = Enlaza(puerto_);
    abierto_ = false;
  }
}

// Hands an order to the relay's thread and waits until it is done.
void Rele::Manda(Orden o) {
  std::unique_lock l(m_);
  orden_ = o;
  char c = 1;
  // The byte only wakes poll; the order itself travels in orden_ under m_.
  [[maybe_unused]] auto n = ::write(aviso_[1], &c, 1);
  if (o == Orden::Termina) return;
  // The wait releases m_, so Bucle can take it, run the order and notify.
  cv_.wait(l, [&] { return orden_ == Orden::Nada; });
}

void Rele::CortaTodo() {
  for (auto [a, b] : pares_) {
    ::shutdown(a, SHUT_RDWR);
    ::shutdown(b, SHUT_RDWR);
    ::close(a);
    ::close(b);
  }
  pares_.clear();
}

int Rele::Conecta() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = Direccion(host_, puertoServidor_);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    // On a refused connection Bucle closes the accepted client, so the program sees its connection
    // end at once.
    return -1;
  }
  return fd;
}

void Rele::Bucle() {
  char buf[65536];
  for (;;) {
    std::vector<pollfd> fds;
    // A snapshot, so fds[1] and the accept check agree even if an order changes abierto_.
    bool abierto = abierto_;
    fds.push_back({aviso_[0], POLLIN, 0});
    // poll ignores a negative fd, which keeps pair i at fds[2+2i] and fds[3+2i].
    fds.push_back({abierto ? escucha_ : -1, POLLIN, 0});
    for (auto [a, b] : pares_) {
      fds.push_back({a, POLLIN, 0});
      fds.push_back({b, POLLIN, 0});
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents) {
      char c;
      [[maybe_unused]] auto n = ::read(aviso_[0], &c, 1);
      std::lock_guard l(m_);
      if (orden_ == Orden::Termina) return;
      Ejecuta(orden_);
      orden_ = Orden::Nada;
      cv_.notify_all();
      // Indices into fds are stale once pares_ or escucha_ may have changed.
      continue;  // the descriptors changed
    }
    if (abierto && fds[1].revents & POLLIN) {
      int cliente = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
      if (cliente >= 0) {
        int servidor = Conecta();
        if (servidor < 0) ::close(cliente);
        else pares_.push_back({cliente, servidor});
      }
      // Data waiting on other pairs is still readable and is caught by the next poll.
      continue;
    }
    std::vector<std::size_t> muertos;
    for (std::size_t i = 0; i < pares_.size(); ++i) {
      auto [a, b] = pares_[i];
      bool vivo = true;
      for (int lado = 0; lado < 2 && vivo; ++lado) {
        if (!fds[2 + 2 * i + lado].revents) continue;
        int de = lado ? b : a, a_ = lado ? a : b;
        ssize_t n = ::recv(de, buf, sizeof buf, 0);
        // EOF, a read error or a failed write kills the pair; side 0 copies program to server.
        vivo = n > 0 && EscribeTodo(a_, buf, n);
      }
      if (!vivo) muertos.push_back(i);
    }
    // Erasing from the highest index down keeps lower indices valid: for {1, 3}, 3 goes first,
    // then 1.
    for (auto it = muertos.rbegin(); it != muertos.rend(); ++it) {
      auto [a, b] = pares_[*it];
      ::close(a);
      ::close(b);
      pares_.erase(pares_.begin() + static_cast<long>(*it));
    }
  }
}

}  // namespace velorina::fallos
