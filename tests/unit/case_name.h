// The names of a table's cases, as ctest shows them.
#ifndef FONTTAB_CASE_NAME_H
#define FONTTAB_CASE_NAME_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// Names a case of INSTANTIATE_TEST_SUITE_P by its what, the sentence that says what it
// checks: each run of characters other than letters and digits becomes one '_'. The name
// stays the same from one build to the next, so that ctest -R finds it.
struct CaseName {
    template <class Case> std::string operator()(const testing::TestParamInfo<Case>& info) const {
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
            else if (!name.empty() && name.back() != '_')
                name += '_';
        }
        if (!name.empty() && name.back() == '_')
            name.pop_back();
        return name;
    }
};

#endif
