/*
 * Checks that TraduceSqlJet turns Jet SQL into SQLite SQL by rewriting two things. Month-day-year
 * #…# date literals become quoted ISO dates, and a '+' beside a quoted text becomes '||'.
 * Everything else passes through byte for byte: other '+' signs, quoted text, bracketed names and
 * anything that is not a two-digit-month, two-digit-day, four-digit-year literal.
 */
#include <gtest/gtest.h>

#include "platform/db/sqlite/TraduceJet.h"

namespace velorina {
namespace {

struct Caso {
  const char* jet;
  const char* sqlite;
};

TEST(TraduceSqlJet, FechasYConcatenacionSinTocarLoDemas) {
  // '+' stays '+' between two bare names or numbers ("A+B", "1+2"). Only a quoted operand on
  // either side makes it concatenation. The blanks around it are kept as written.
  const Caso casos[] = {
      {"SELECT * FROM ZONAS ORDER BY ZON_DES", "SELECT * FROM ZONAS ORDER BY ZON_DES"},
      {"WHERE MOV_FEC=#01-15-2026#", "WHERE MOV_FEC='2026-01-15'"},
      {"MOV_FEC BETWEEN #12-01-2025# AND #12-31-2025#", "MOV_FEC BETWEEN '2025-12-01' AND '2025-12-31'"},
      {"SELECT SBZ_DES+' ('+ZON_DES+')' AS DSSUB", "SELECT SBZ_DES||' ('||ZON_DES||')' AS DSSUB"},
      {"SELECT A + 'x' , 'y'  +  B, A+B, 1+2", "SELECT A || 'x' , 'y'  ||  B, A+B, 1+2"},
      // Quoted text is data: no date or "+" inside it changes.
      {"WHERE X='#01-15-2026#+''a''+b' AND Y=?", "WHERE X='#01-15-2026#+''a''+b' AND Y=?"},
      {"WHERE [A+B]=#1/2/2026#", "WHERE [A+B]='2026-01-02'"},
      // Not a date literal: left as written.
      {"WHERE A=#2026-01-15# OR B=#1-1-26#", "WHERE A=#2026-01-15# OR B=#1-1-26#"},
      {"'abierta + #01-01-2026#", "'abierta + #01-01-2026#"},
      {"#01-02-2026", "#01-02-2026"},
  };
  // On failure, the Jet text is printed beside the mismatch, so each case can be found on its own.
  for (const Caso& c : casos) EXPECT_EQ(TraduceSqlJet(c.jet), c.sqlite) << c.jet;
}

}  // namespace
}  // namespace velorina
