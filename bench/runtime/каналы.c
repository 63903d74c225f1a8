// Передачи по каналу между потоками: отправитель кладёт в канал числа, получатель складывает их
// и в конце отправляет сумму по второму каналу главному потоку. Как в детерминированном режиме,
// потоки ходят по очереди (мьютекс, условная переменная и номер хода): ход передаётся в начале
// каждого прохода цикла и после каждого действия с каналом. Канал — ячейка с флагом под своим
// мьютексом. Очерёдность ходов — из bench/threads/ходы.h.
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>

#include "ходы.h"

typedef struct {
    pthread_mutex_t м;
    pthread_cond_t у;
    int флаг;
    int64_t ячейка;
} канал;

static канал числа = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, 0};
static канал итоги = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, 0};

static void положить(канал* к, int64_t значение) {
    pthread_mutex_lock(&к->м);
    к->ячейка = значение;
    к->флаг = 1;
    pthread_cond_broadcast(&к->у);
    pthread_mutex_unlock(&к->м);
}

static int64_t взять(канал* к) {
    pthread_mutex_lock(&к->м);
    while (!к->флаг) pthread_cond_wait(&к->у, &к->м);
    int64_t значение = к->ячейка;
    pthread_mutex_unlock(&к->м);
    return значение;
}

static void* отправитель(void* а) {
    long я = (long)а;
    войти(я);
    for (int64_t к = 1; к <= 50000; к = к + 1) {
        уступить(я);
        положить(&числа, к);
        уступить(я);
    }
    выйти(я);
    return NULL;
}

static void* получатель(void* а) {
    long я = (long)а;
    int64_t сумма = 0;
    войти(я);
    for (int64_t к = 1; к <= 50000; к = к + 1) {
        уступить(я);
        сумма = (сумма * 31 + взять(&числа)) % 1000000007;
        уступить(я);
    }
    положить(&итоги, сумма);
    уступить(я);
    выйти(я);
    return NULL;
}

int main(void) {
    pthread_t потоки[2];
    for (long i = 0; i < 2; i++) {
        зарегистрировать(i);
        pthread_create(&потоки[i], NULL, i == 0 ? отправитель : получатель, (void*)i);
    }
    pthread_join(потоки[0], NULL);
    pthread_join(потоки[1], NULL);
    printf("%lld\n", (long long)взять(&итоги));
    return 0;
}
