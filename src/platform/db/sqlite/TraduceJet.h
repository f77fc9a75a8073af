// Jet SQL as the exports write it, in SQLite's words: the date literal
// #mm-dd-yyyy# becomes 'yyyy-mm-dd' and a "+" beside a quoted text becomes
// "||". Nothing else is rewritten; quoted text is left alone.
#pragma once

#include <string>
#include <string_view>

namespace velorina {

std::string TraduceSqlJet(std::string_view sql);

}  // namespace velorina
