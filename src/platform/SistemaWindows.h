// Windows only: UTF-8, the program's text, to and from the UTF-16 that the
// system's wide calls take.
#pragma once

#include <cstddef>
#include <string>

namespace velorina::sistema {

std::wstring Ancho(const std::string& s);
std::string Utf8(const wchar_t* w, std::size_t largo);

}  // namespace velorina::sistema
