// Рекурсия: числа Фибоначчи по определению, два рекурсивных вызова на каждый.
#include <stdint.h>
#include <stdio.h>

static int64_t фиб(int64_t н) {
    if (н < 2) {
        return н;
    }
    return фиб(н - 1) + фиб(н - 2);
}

int main(void) {
    printf("%lld\n", (long long)фиб(40));
    return 0;
}
