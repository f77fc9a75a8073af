/*
 * Handles UTF-8 text: trimming, counts and slices by code point, upper-casing, and conversion to
 * and from Windows-1252. LargoSecuencia is the one decoder underneath, and it treats any byte that
 * does not start a valid sequence as a single character. PrefijoAscii supplies the fast path,
 * testing eight bytes at once for a high bit. Both directions of the Windows-1252 conversion share
 * the kAltos table.
 */
#include "Texto.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace velorina {

std::string_view Trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && s[a] == ' ') ++a;
  while (b > a && s[b - 1] == ' ') --b;
  return s.substr(a, b - a);
}

bool EsBlanco(std::string_view s) { return Trim(s).empty(); }

namespace {

// Length of the UTF-8 sequence starting at s[i], or 1 for a stray byte.
std::size_t LargoSecuencia(std::string_view s, std::size_t i, char32_t* cp) {
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    if (cp) *cp = b0;
    return 1;
  }
  std::size_t n;
  char32_t v;
  if ((b0 & 0xE0) == 0xC0) { n = 2; v = b0 & 0x1F; }
  else if ((b0 & 0xF0) == 0xE0) { n = 3; v = b0 & 0x0F; }
  else if ((b0 & 0xF8) == 0xF0) { n = 4; v = b0 & 0x07; }
  else { if (cp) *cp = 0xFFFD; return 1; }
  // A sequence cut off by the end of the text is treated as a stray lead byte.
  if (i + n > s.size()) { if (cp) *cp = 0xFFFD; return 1; }
  for (std::size_t k = 1; k < n; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) { if (cp) *cp = 0xFFFD; return 1; }
    v = (v << 6) | (b & 0x3F);
  }
  // Overlong forms and surrogates are not characters.
  if ((n == 2 && v < 0x80) || (n == 3 && v < 0x800) || (n == 4 && (v < 0x10000 || v > 0x10FFFF)) ||
      (v >= 0xD800 && v <= 0xDFFF)) {
    // For example, C0 80 decodes to 0 with n of 2 and is rejected as overlong. Returning 1 means
    // the next byte is read on its own.
    if (cp) *cp = 0xFFFD;
    return 1;
  }
  if (cp) *cp = v;
  return n;
}

void AgregaUtf8(char32_t cp, std::string& d) {
  char b[4];
  // PonUtf8 returns its end pointer, so the difference is the one to four bytes written.
  d.append(b, static_cast<std::size_t>(PonUtf8(cp, b) - b));
}

// Windows-1252 0x80..0x9F; 0 marks the unassigned bytes.
constexpr std::array<char16_t, 32> kAltos = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

char ACaracter1252(char32_t cp) {
  // For example, U+00E9 becomes byte 0xE9, and U+20AC is found at k of 0 in the loop below and
  // becomes 0x80.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  // The five unassigned bytes travel as the C1 code points of the same value.
  if (cp >= 0x80 && cp <= 0x9F) return kAltos[cp - 0x80] == 0 ? static_cast<char>(cp) : '?';
  for (std::size_t k = 0; k < kAltos.size(); ++k)
    if (kAltos[k] != 0 && kAltos[k] == cp) return static_cast<char>(0x80 + k);
  return '?';
}

}  // namespace

std::size_t LeeCodigoUtf8(std::string_view s, std::size_t i, char32_t& cp) { return LargoSecuencia(s, i, &cp); }
void AgregaCodigoUtf8(char32_t cp, std::string& d) { AgregaUtf8(cp, d); }

std::string UCase(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    std::size_t n = LargoSecuencia(s, i, &cp);
    // Stray bytes are copied raw rather than written as U+FFFD, so the bytes of invalid input
    // survive unchanged.
    if (n == 1 && cp == 0xFFFD) {  // keep stray bytes as they are
      r.push_back(s[i]);
      i += 1;
      continue;
    }
    // For example, U+00E9 becomes U+00C9; U+00F7, the division sign, is not a letter and is
    // skipped. U+00FF becomes U+0178, and U+0161 becomes U+0160.
    if (cp >= 'a' && cp <= 'z') cp -= 32;
    else if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) cp -= 32;
    // The Windows-1252 letters whose capitals lie outside Latin-1.
    else if (cp == 0xFF) cp = 0x178;
    else if (cp == 0x161 || cp == 0x153 || cp == 0x17E) cp -= 1;
    AgregaUtf8(cp, r);
    i += n;
  }
  return r;
}

std::size_t PrefijoAscii(std::string_view s) noexcept {
  constexpr std::uint64_t kAltos8 = 0x8080808080808080ULL;
  const char* p = s.data();
  std::size_t i = 0;
  // For an 11-byte ASCII text, one word of 8 is checked and the byte loop then adds the last 3.
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    // A word holding a high byte stops the word loop; the byte loop then finds its exact position.
    if (w & kAltos8) break;
  }
  while (i < s.size() && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

// A run of ASCII is one character a byte: both count it a word at a time.
std::size_t Largo(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      // Within an ASCII run, bytes and characters count the same.
      const std::size_t run = PrefijoAscii(s.substr(i));
      i += run;
      n += run;
    } else {
      i += LargoSecuencia(s, i, nullptr);
      ++n;
    }
  }
  return n;
}

std::string_view Izquierda(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < n && i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      // The view is capped at n-k bytes so an ASCII run cannot pass n characters: for "abcdef"
      // with n of 3, the run is 3.
      const std::size_t run = PrefijoAscii(s.substr(i, n - k));
      i += run;
      k += run;
    } else {
      i += LargoSecuencia(s, i, nullptr);
      ++k;
    }
  }
  return s.substr(0, i);
}

std::string_view Derecha(std::string_view s, std::size_t n) {
  std::size_t total = Largo(s);
  if (n >= total) return s;
  // For "añob" with n of 2, total is 4, Izquierda(s, 2) is "añ" (3 bytes), and the result is
  // substr(3), "ob".
  std::string_view izq = Izquierda(s, total - n);
  return s.substr(izq.size());
}

char* EscribeCp1252(std::string_view utf8, char* d) noexcept {
  const char* p = utf8.data();
  const char* fin = p + utf8.size();
  while (p < fin) {
    // Runs of ASCII are the same bytes in both: a word at a time.
    while (fin - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      // A word with any high byte falls back to the byte-by-byte steps below.
      if (w & 0x8080808080808080ULL) break;
      std::memcpy(d, &w, 8);
      p += 8;
      d += 8;
    }
    if (p == fin) break;
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x80) {
      *d++ = static_cast<char>(b);
      ++p;
      continue;
    }
    // A two-byte letter of Latin-1 (U+00A0 to U+00FF) is its own byte.
    if ((b == 0xC2 || b == 0xC3) && fin - p >= 2) {
      const auto c = static_cast<unsigned char>(p[1]);
      if ((c & 0xC0) == 0x80 && (b == 0xC3 || c >= 0xA0)) {
        *d++ = static_cast<char>(((b & 0x1F) << 6) | (c & 0x3F));
        p += 2;
        continue;
      }
    }
    char32_t cp;
    const auto i = static_cast<std::size_t>(p - utf8.data());
    // Any other sequence is decoded, and a stray byte arrives as U+FFFD, which becomes '?'.
    p += LargoSecuencia(utf8, i, &cp);
    *d++ = ACaracter1252(cp);
  }
  return d;
}

void AgregaCp1252(std::string_view utf8, std::string& d) {
  const std::size_t antes = d.size();
  // Each character of one or more input bytes yields exactly one output byte, so utf8.size() is
  // enough room. The second resize shrinks the string to what was written.
  d.resize(antes + utf8.size());
  d.resize(static_cast<std::size_t>(EscribeCp1252(utf8, d.data() + antes) - d.data()));
}

std::string ACp1252(std::string_view utf8) {
  std::string r;
  r.reserve(utf8.size());
  AgregaCp1252(utf8, r);
  return r;
}

std::string DeCp1252(std::string_view bytes) {
  std::string r;
  r.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) r.push_back(c);
    else if (b < 0xA0) AgregaUtf8(kAltos[b - 0x80] ? kAltos[b - 0x80] : b, r);
    else AgregaUtf8(b, r);
  }
  return r;
}

}  // namespace velorina
