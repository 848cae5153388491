// The language code the game asks for, from the user's locale.
#pragma once

#include <functional>
#include <string>

namespace kv {

// Reads an environment variable; null when unset.
using EnvLookup = std::function<const char*(const char* name)>;

// The first of LC_ALL, LC_MESSAGES, LANG that is set and not empty decides: its first two
// letters in lower case ("de_AT.UTF-8" → "de"). "C" and "POSIX" (with or without a codeset)
// and anything not starting with two letters give "" (no language).
std::string languageFromEnvironment(const EnvLookup& env);

// The same with the process environment.
std::string languageFromEnvironment();

}  // namespace kv
