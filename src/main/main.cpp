// Entry of `запустить`: hands the process arguments to the driver and exits with its code.
#include <string>
#include <vector>

#include "main/driver.h"

int main(int argc, char** argv) {
    const std::string имя_программы = argc > 0 && argv[0] ? argv[0] : "запустить";
    std::vector<std::string> аргументы;
    for (int i = 1; i < argc; ++i) аргументы.emplace_back(argv[i]);
    return плома::основная_функция(аргументы, имя_программы);
}
