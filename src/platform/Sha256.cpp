/*
 * Computes SHA-256 digests a piece at a time. Actualiza keeps a partial block in resto_ and passes
 * whole 64-byte blocks to Bloques, which runs either the SHA extension path or the portable
 * BloquePlano on the eight state words in h_. FinalBytes pads the message, reads h_ out big-endian
 * and calls Reinicia, so the same object can take a new message. Which path Bloques takes depends
 * on one flag for the whole file, shared by every Sha256 object: CPUID sets it at start-up and
 * UsaAceleracion can change it.
 */
#include "Sha256.h"

#include <fcntl.h>

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "Archivo.h"

namespace velorina {

namespace {

// Constants added one per round: BloquePlano adds kK[i] in round i, and step j of the SHA-NI path
// loads kK[4j] to kK[4j+3].
constexpr std::uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Right rotation; every call here passes n between 2 and 25, so neither shift reaches 32.
inline std::uint32_t Rota(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Declared ahead because Bloques calls it before its definition further down.
void BloquePlano(std::uint32_t* h_, const std::uint8_t* b);

#if defined(__x86_64__) || defined(__i386__)
// Bloques compiles its accelerated branch only where this is defined.
#define VELORINA_SHA_NI 1
// The SHA extensions: the state kept as ABEF and CDGH, four rounds for each
// two sha256rnds2, the schedule with sha256msg1 and sha256msg2.
__attribute__((target("sha,sse4.1,ssse3"))) void BloquesShaNi(std::uint32_t* h, const std::uint8_t* b,
                                                               std::size_t n) {
  const __m128i orden = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h));
  __m128i estado1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 4));
  tmp = _mm_shuffle_epi32(tmp, 0xB1);               // CDAB
  estado1 = _mm_shuffle_epi32(estado1, 0x1B);       // EFGH
  __m128i estado0 = _mm_alignr_epi8(tmp, estado1, 8);  // ABEF
  estado1 = _mm_blend_epi16(estado1, tmp, 0xF0);    // CDGH
  for (; n > 0; --n, b += 64) {
    // The state before this block, added back once its 64 rounds are done.
    const __m128i abef = estado0, cdgh = estado1;
    __m128i w[4];
#pragma GCC unroll 16
    // Sixteen steps of four rounds each. w is a ring of the last four groups of four schedule
    // words: for j = 5, w[1] still holds group 1 and is overwritten with group 5, which is
    // computed from groups 1, 2, 3 and 4.
    for (int j = 0; j < 16; ++j) {
      if (j < 4) {
        w[j] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * j)), orden);
      } else {
        const __m128i previo = w[(j - 1) & 3];
        const __m128i t = _mm_add_epi32(_mm_sha256msg1_epu32(w[j & 3], w[(j - 3) & 3]),
                                        _mm_alignr_epi8(previo, w[(j - 2) & 3], 4));
        w[j & 3] = _mm_sha256msg2_epu32(t, previo);
      }
      __m128i m = _mm_add_epi32(w[j & 3], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kK + 4 * j)));
      estado1 = _mm_sha256rnds2_epu32(estado1, estado0, m);
      // Moves the upper two sums into the low half for the second pair of rounds.
      m = _mm_shuffle_epi32(m, 0x0E);
      estado0 = _mm_sha256rnds2_epu32(estado0, estado1, m);
    }
    estado0 = _mm_add_epi32(estado0, abef);
    estado1 = _mm_add_epi32(estado1, cdgh);
  }
  tmp = _mm_shuffle_epi32(estado0, 0x1B);           // FEBA
  estado1 = _mm_shuffle_epi32(estado1, 0xB1);       // DCHG
  estado0 = _mm_blend_epi16(tmp, estado1, 0xF0);    // DCBA
  estado1 = _mm_alignr_epi8(estado1, tmp, 8);       // ABEF
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h), estado0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4), estado1);
}

// Checks the same features BloquesShaNi's target attribute names: SSE4.1 and SSSE3 from leaf 1,
// SHA from leaf 7.
bool HayShaNi() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSE4_1) || !(c & bit_SSSE3)) return false;
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return (b & (1u << 29)) != 0;  // SHA
}
const bool kHayShaNi = HayShaNi();
bool usaShaNi = kHayShaNi;
#else
const bool kHayShaNi = false;
bool usaShaNi = false;
#endif

}  // namespace

bool Sha256::Acelerado() { return usaShaNi; }
// Passing true never selects instructions the processor lacks. The flag is file-wide, so any later
// block of any object follows the change.
void Sha256::UsaAceleracion(bool si) { usaShaNi = si && kHayShaNi; }

void Sha256::Bloques(const std::uint8_t* b, std::size_t n) {
#ifdef VELORINA_SHA_NI
  if (usaShaNi) return BloquesShaNi(h_, b, n);
#endif
  for (; n > 0; --n, b += 64) BloquePlano(h_, b);
}

void Sha256::Reinicia() {
  static constexpr std::uint32_t kInicio[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(h_, kInicio, sizeof h_);
  usados_ = 0;
  largo_ = 0;
}

namespace {

void BloquePlano(std::uint32_t* h_, const std::uint8_t* b) {
  std::uint32_t w[64];
  // Words are read big-endian: bytes 01 02 03 04 give 0x01020304.
  for (int i = 0; i < 16; ++i)
    w[i] = std::uint32_t{b[4 * i]} << 24 | std::uint32_t{b[4 * i + 1]} << 16 | std::uint32_t{b[4 * i + 2]} << 8 |
           std::uint32_t{b[4 * i + 3]};
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = Rota(w[i - 15], 7) ^ Rota(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = Rota(w[i - 2], 17) ^ Rota(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  // bb holds the second word because b already names the block.
  std::uint32_t a = h_[0], bb = h_[1], c = h_[2], d = h_[3], e = h_[4], f = h_[5], g = h_[6], h = h_[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 = h + (Rota(e, 6) ^ Rota(e, 11) ^ Rota(e, 25)) + ((e & f) ^ (~e & g)) + kK[i] + w[i];
    const std::uint32_t t2 = (Rota(a, 2) ^ Rota(a, 13) ^ Rota(a, 22)) + ((a & bb) ^ (a & c) ^ (bb & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = bb;
    bb = a;
    a = t1 + t2;
  }
  h_[0] += a;
  h_[1] += bb;
  h_[2] += c;
  h_[3] += d;
  h_[4] += e;
  h_[5] += f;
  h_[6] += g;
  h_[7] += h;
}

}  // namespace

// largo_ counts every byte given. Buffered bytes are topped up first, whole blocks then go
// straight from the caller's memory, and the tail is kept. With usados_ = 10 and n = 100, 54 bytes
// complete one block, 46 remain and usados_ ends at 46. On return usados_ is below 64.
void Sha256::Actualiza(const void* datos, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(datos);
  largo_ += n;
  if (usados_ > 0) {
    const std::size_t k = std::min(n, sizeof resto_ - usados_);
    std::memcpy(resto_ + usados_, p, k);
    usados_ += k;
    p += k;
    n -= k;
    if (usados_ < sizeof resto_) return;
    Bloques(resto_, 1);
    usados_ = 0;
  }
  Bloques(p, n / 64);
  p += n / 64 * 64;
  n %= 64;
  std::memcpy(resto_, p, n);
  usados_ = n;
}

std::array<std::uint8_t, 32> Sha256::FinalBytes() {
  // Taken before padding, because the padding also goes through Actualiza and adds to largo_.
  const std::uint64_t bits = largo_ * 8;
  static constexpr std::uint8_t kRelleno[64] = {0x80};
  // Pads to 56 bytes past a block edge: usados_ = 3 adds 53 bytes, while usados_ = 60 adds 60,
  // ending one block and leaving 56. The count runs from 1 to 64, so it fits within kRelleno.
  Actualiza(kRelleno, usados_ < 56 ? 56 - usados_ : 120 - usados_);
  std::uint8_t l[8];
  for (int i = 0; i < 8; ++i) l[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  Actualiza(l, 8);
  std::array<std::uint8_t, 32> r;
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) r[4 * i + j] = static_cast<std::uint8_t>(h_[i] >> (24 - 8 * j));
  Reinicia();
  return r;
}

std::string Sha256::Final() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  s.reserve(64);
  // High nibble first: byte 0xa5 becomes "a5".
  for (std::uint8_t b : FinalBytes()) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

std::string Sha256::De(std::string_view datos) {
  Sha256 h;
  h.Actualiza(datos);
  return h.Final();
}

std::string Sha256::DeArchivo(const std::string& ruta) {
  Descriptor fd = AbreArchivo(ruta, O_RDONLY);
  Sha256 h;
  const std::size_t kTrozo = 256 * 1024;
  std::unique_ptr<char[]> buf(new char[kTrozo]);
  while (std::size_t n = LeeAlgo(fd.fd(), buf.get(), kTrozo, ruta)) h.Actualiza(buf.get(), n);
  return h.Final();
}

}  // namespace velorina
