/*
 * A single left-to-right pass over the statement. Quoted text and bracketed names are copied as
 * they stand through CopiaEntre, so nothing inside them is touched. A "#" starts a date only when
 * FechaJet accepts it. The flag trasTexto remembers whether the last token was quoted text, so
 * that "+" can tell concatenation from arithmetic.
 */
#include "TraduceJet.h"

namespace velorina {

namespace {

bool EsDigito(char c) { return c >= '0' && c <= '9'; }
bool EsBlancoSql(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool EsComilla(char c) { return c == '\'' || c == '"'; }

// Reads 1..max digits at `i`; -1 when there are none.
int Numero(std::string_view s, std::size_t& i, std::size_t max) {
  // Stops after `max` digits, so with max 4, "20245" reads 2024 and leaves `i` on the 5.
  int n = 0;
  std::size_t k = 0;
  while (i < s.size() && k < max && EsDigito(s[i])) {
    n = n * 10 + (s[i] - '0');
    ++i;
    ++k;
  }
  return k == 0 ? -1 : n;
}

// #m-d-yyyy# (also with "/") at `i`, as 'yyyy-mm-dd'. Advances `i` past it.
bool FechaJet(std::string_view s, std::size_t& i, std::string& salida) {
  // Starts past the "#". On any failed check it returns false with `i` unchanged and nothing
  // appended, so the caller copies the "#" as an ordinary character.
  std::size_t j = i + 1;
  int mes = Numero(s, j, 2);
  if (mes < 0 || j >= s.size() || (s[j] != '-' && s[j] != '/')) return false;
  ++j;
  int dia = Numero(s, j, 2);
  if (dia < 0 || j >= s.size() || (s[j] != '-' && s[j] != '/')) return false;
  ++j;
  std::size_t inicioAnio = j;
  int anio = Numero(s, j, 4);
  // The year must be exactly four digits closed by "#", so "#3-5-24#" is left as written.
  if (anio < 0 || j - inicioAnio != 4 || j >= s.size() || s[j] != '#') return false;
  char texto[16];
  texto[0] = '\'';
  // Writes the year's digits from the right, and the month and day padded to two digits:
  // #3-5-2024# gives '2024-03-05'.
  for (int k = 3; k >= 0; --k, anio /= 10) texto[1 + k] = static_cast<char>('0' + anio % 10);
  texto[5] = '-';
  texto[6] = static_cast<char>('0' + mes / 10);
  texto[7] = static_cast<char>('0' + mes % 10);
  texto[8] = '-';
  texto[9] = static_cast<char>('0' + dia / 10);
  texto[10] = static_cast<char>('0' + dia % 10);
  texto[11] = '\'';
  salida.append(texto, 12);
  i = j + 1;
  return true;
}

// Copies quoted text (a doubled quote stays inside) and advances `i`.
void CopiaEntre(std::string_view s, std::size_t& i, char cierre, std::string& salida) {
  // A doubled quote is skipped as part of the text ('it''s' stays whole), but "]" always closes a
  // name; with no closer, the copy runs to the end.
  std::size_t j = i + 1;
  for (;;) {
    if (j >= s.size()) break;
    if (s[j] == cierre) {
      if (cierre != ']' && j + 1 < s.size() && s[j + 1] == cierre) {
        j += 2;
        continue;
      }
      ++j;
      break;
    }
    ++j;
  }
  salida.append(s.substr(i, j - i));
  i = j;
}

bool SigueComilla(std::string_view s, std::size_t i) {
  while (i < s.size() && EsBlancoSql(s[i])) ++i;
  return i < s.size() && EsComilla(s[i]);
}

}  // namespace

std::string TraduceSqlJet(std::string_view sql) {
  std::string salida;
  salida.reserve(sql.size() + 8);
  bool trasTexto = false;  // the last token was quoted text
  std::size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (EsComilla(c)) {
      CopiaEntre(sql, i, c, salida);
      trasTexto = true;
    } else if (c == '[') {
      CopiaEntre(sql, i, ']', salida);
      trasTexto = false;
    } else if (c == '#' && FechaJet(sql, i, salida)) {
      trasTexto = false;
    } else if (c == '+' && (trasTexto || SigueComilla(sql, i + 1))) {
      salida += "||";
      ++i;
      trasTexto = false;
    } else {
      salida += c;
      ++i;
      // Blanks keep the flag, so "'a'   + b" still counts as text before the "+".
      if (!EsBlancoSql(c)) trasTexto = false;
    }
  }
  return salida;
}

}  // namespace velorina
