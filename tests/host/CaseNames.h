#pragma once

#include <cctype>
#include <string>

// A table case's label as a test name: its letters and digits only.
inline std::string testNameOf (const char* label)
{
    std::string name;

    for (const char* c = label; *c != 0; ++c)
        if (std::isalnum ((unsigned char) *c))
            name += *c;

    return name;
}
