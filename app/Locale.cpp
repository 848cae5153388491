/*
 * Derives the language code from the locale variables. The rules work on a lookup function passed
 * in, and the overload without arguments supplies the process environment.
 */
#include "app/Locale.h"

#include <cctype>
#include <cstdlib>

namespace kv {

std::string languageFromEnvironment(const EnvLookup& env) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = env(name);
        if (!value || !*value) {
            continue;
        }
        std::string locale = value;
        // Cutting at the codeset or modifier lets "C.UTF-8" match "C" below. That answer is final:
        // LC_ALL=C gives no language even when LANG is de_DE.
        std::string base = locale.substr(0, locale.find_first_of(".@"));
        if (base == "C" || base == "POSIX") {
            return "";
        }
        if (locale.size() < 2 || !std::isalpha(static_cast<unsigned char>(locale[0])) ||
            !std::isalpha(static_cast<unsigned char>(locale[1]))) {
            // Not a language code: better no language folder than a wrong one.
            return "";
        }
        std::string code;
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(locale[0]))));
        code.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(locale[1]))));
        return code;
    }
    return "";
}

std::string languageFromEnvironment() {
    return languageFromEnvironment([](const char* name) { return std::getenv(name); });
}

}  // namespace kv
