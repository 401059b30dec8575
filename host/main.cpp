#include "HostCommands.h"

#if defined (_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #define WIN32_LEAN_AND_MEAN
 #include <windows.h>
 #include <shellapi.h>

 #include <string>
 #include <vector>

// The command line as UTF-8, as on Linux: the narrow argv of a Windows program is in
// the ANSI code page, which cannot hold every path.
int main (int, char*[])
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW (GetCommandLineW(), &count);

    if (wide == nullptr)
        return 1;

    std::vector<std::string> args;

    for (int i = 0; i < count; ++i)
    {
        const int bytes = WideCharToMultiByte (CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg ((size_t) (bytes > 0 ? bytes - 1 : 0), '\0');
        if (bytes > 1)
            WideCharToMultiByte (CP_UTF8, 0, wide[i], -1, arg.data(), bytes, nullptr, nullptr);
        args.push_back (std::move (arg));
    }

    LocalFree (wide);

    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back (arg.data());
    argv.push_back (nullptr);

    return runHostCommand (count, argv.data());
}
#else
int main (int argc, char* argv[])
{
    return runHostCommand (argc, argv);
}
#endif
