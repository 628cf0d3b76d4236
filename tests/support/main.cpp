// The entry point of every test program.

#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>

#include <clocale>

int main(int argc, char **argv)
{
    // The program converts between narrow and wide text in the user's locale, and so do its tests.
    setlocale(LC_ALL, "");
    return doctest::Context(argc, argv).run();
}
