// The child on Windows: CreateProcessW with a pipe for its standard input.
// (Under Wine a Linux psql cannot be fed this way: the Windows tests take
// their server data loaded by the Linux build.)
#include "Proceso.h"

#include "platform/SistemaWindows.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace velorina::datos {

using sistema::Ancho;

namespace {

// One argument as the C run-time's command-line parser reads it back.
void AgregaArgumento(std::wstring& linea, const std::wstring& a) {
  if (!linea.empty()) linea += L' ';
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) {
    linea += a;
    return;
  }
  linea += L'"';
  std::size_t barras = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      ++barras;
      continue;
    }
    linea.append(c == L'"' ? 2 * barras + 1 : barras, L'\\');
    barras = 0;
    linea += c;
  }
  linea.append(2 * barras, L'\\');
  linea += L'"';
}

}  // namespace

Proceso::Proceso(const std::vector<std::string>& argumentos, const std::vector<std::string>& entorno) {
  for (const std::string& e : entorno) ::_wputenv(Ancho(e).c_str());
  SECURITY_ATTRIBUTES heredable{sizeof heredable, nullptr, TRUE};
  HANDLE lectura = nullptr, escritura = nullptr;
  if (!::CreatePipe(&lectura, &escritura, &heredable, 1 << 16)) throw std::runtime_error("CreatePipe");
  // Only the child's end is inherited.
  ::SetHandleInformation(escritura, HANDLE_FLAG_INHERIT, 0);
  std::wstring linea;
  for (const std::string& a : argumentos) AgregaArgumento(linea, Ancho(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = lectura;
  si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  const BOOL bien = ::CreateProcessW(nullptr, linea.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  ::CloseHandle(lectura);
  if (!bien) {
    ::CloseHandle(escritura);
    throw std::runtime_error("no se pudo ejecutar " + argumentos.front());
  }
  ::CloseHandle(pi.hThread);
  manija_ = pi.hProcess;
  pid_ = static_cast<pid_t>(pi.dwProcessId);
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(escritura), _O_WRONLY | _O_BINARY);
  entrada_ = ::_fdopen(fd, "wb");
  std::setvbuf(entrada_, nullptr, _IOFBF, 1 << 16);
}

bool Proceso::Termina() {
  if (!manija_) return false;
  if (entrada_) {
    std::fclose(entrada_);
    entrada_ = nullptr;
  }
  HANDLE h = manija_;
  manija_ = nullptr;
  pid_ = -1;
  DWORD estado = 1;
  const bool bien = ::WaitForSingleObject(h, INFINITE) == WAIT_OBJECT_0 && ::GetExitCodeProcess(h, &estado);
  ::CloseHandle(h);
  return bien && estado == 0;
}

Proceso::~Proceso() { Termina(); }

}  // namespace velorina::datos
