/*
 * Checks how a language code is picked from the locale variables, by handing
 * kv::languageFromEnvironment() a lookup into a small map instead of the real environment.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/Locale.h"

namespace {

TEST(Locale, LanguageFromTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string language;
    };
    // LC_ALL is asked before LC_MESSAGES, and that before LANG. The region, encoding and modifier
    // are cut off and the rest is lowercased; "1x" and "e" are no two-letter codes and give an
    // empty language.
    const std::vector<Case> cases = {
        {{}, ""},
        {{{"LANG", "de_AT.UTF-8"}}, "de"},
        {{{"LANG", "FR"}}, "fr"},
        {{{"LANG", "es"}}, "es"},
        {{{"LC_MESSAGES", "it_IT"}, {"LANG", "de_DE"}}, "it"},
        {{{"LC_ALL", "pt_BR.UTF-8"}, {"LC_MESSAGES", "it_IT"}, {"LANG", "de_DE"}}, "pt"},
        // An empty variable does not count; the next one decides.
        {{{"LC_ALL", ""}, {"LANG", "nl_NL"}}, "nl"},
        {{{"LANG", "C"}}, ""},
        {{{"LANG", "C.UTF-8"}}, ""},
        {{{"LANG", "POSIX"}}, ""},
        // "C" in a stronger variable wins over a language in a weaker one.
        {{{"LC_ALL", "C"}, {"LANG", "de_DE"}}, ""},
        {{{"LANG", "1x"}}, ""},
        {{{"LANG", "e"}}, ""},
        {{{"LANG", "sr@latin"}}, "sr"},
    };
    for (const Case& c : cases) {
        // Returns null for an unset variable, like getenv, which keeps "unset" apart from "set but
        // empty".
        std::string got = kv::languageFromEnvironment([&c](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        std::string where;
        for (const auto& [k, v] : c.env) {
            where += k + "=" + v + " ";
        }
        EXPECT_EQ(got, c.language) << where;
    }
}

}  // namespace
