#pragma once
// Table-driven tests: each case carries a name, and the test instance is named after it.

#include <string>

struct CaseName {
    template <class Info> std::string operator()(const Info& info) const { return info.param.name; }
};
