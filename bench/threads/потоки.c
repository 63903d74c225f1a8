/* The C twins of эстафета.код and передача.код: two threads take turns with a mutex, a condition
   variable and a turn variable (yield: pass the turn to the other, broadcast, wait for it back);
   a channel is a mutex, a condition variable, a flag and one cell. Built with clang -O0.
   Usage: потоки_c эстафета|передача */
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include "ходы.h"

struct канал { pthread_mutex_t м; pthread_cond_t у; int флаг; long ячейка; };
static struct канал к = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, 0};
static long сумма_итог;

static void отправить(long я, long значение) {
    pthread_mutex_lock(&к.м);
    к.ячейка = значение;
    к.флаг = 1;
    pthread_cond_broadcast(&к.у);
    pthread_mutex_unlock(&к.м);
    уступить(я);
}
static long получить(long я) {
    pthread_mutex_lock(&к.м);
    while (!к.флаг) pthread_cond_wait(&к.у, &к.м);
    long значение = к.ячейка;
    pthread_mutex_unlock(&к.м);
    уступить(я);
    return значение;
}

static void* эстафета(void* а) {
    long я = (long)а;
    войти(я);
    for (long н = 0; н < 200000;) { уступить(я); н = н + 1; }
    выйти(я);
    return 0;
}
static void* отправитель(void* а) {
    long я = (long)а;
    войти(я);
    for (long н = 0; н < 100000;) { уступить(я); отправить(я, н); н = н + 1; }
    выйти(я);
    return 0;
}
static void* получатель(void* а) {
    long я = (long)а;
    long сумма = 0;
    войти(я);
    for (long н = 0; н < 100000;) { уступить(я); сумма = сумма + получить(я); н = н + 1; }
    сумма_итог = сумма;
    выйти(я);
    return 0;
}

int main(int argc, char** argv) {
    int передача = argc > 1 && strcmp(argv[1], "передача") == 0;
    pthread_t п[2];
    for (long i = 0; i < 2; i++) {
        зарегистрировать(i);
        pthread_create(&п[i], 0, передача ? (i == 0 ? отправитель : получатель) : эстафета, (void*)i);
    }
    pthread_join(п[0], 0);
    pthread_join(п[1], 0);
    printf("%ld\n", передача ? сумма_итог : 200000L);
    return 0;
}
