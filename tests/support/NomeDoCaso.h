#pragma once
#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <string>

// Names table-driven tests by their index and the text of one field of the case
// ("03_F9" rather than "3", or "48-byte object <…>" in the ctest list), so a
// failing case is found without counting rows. The field may be a data member
// pointer or any callable taking the case.
template <class Campo> auto NomeDoCaso(Campo campo) {
    return [campo](const auto& info) {
        std::string texto;
        for (const unsigned char c : std::string(std::invoke(campo, info.param))) {
            if (std::isalnum(c))
                texto += char(c);
            else if (!texto.empty() && texto.back() != '_')
                texto += '_';
            if (texto.size() >= 40) break;
        }
        while (!texto.empty() && texto.back() == '_')
            texto.pop_back();
        std::string nome = (info.index < 10 ? "0" : "") + std::to_string(info.index);
        return texto.empty() ? nome : nome + '_' + texto;
    };
}
