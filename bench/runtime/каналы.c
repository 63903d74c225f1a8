// Передачи по каналу между потоками: отправитель кладёт в канал числа, получатель складывает их
// и в конце отправляет сумму по второму каналу главному потоку. Канал — ячейка под мьютексом с
// условной переменной; потоки передают её друг другу по очереди, как в детерминированном режиме.
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>

typedef struct {
    pthread_mutex_t мьютекс;
    pthread_cond_t условие;
    int занят;
    int64_t слот;
} канал;

static канал числа = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, 0};
static канал итоги = {PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, 0};

static void отправить(канал *к, int64_t значение) {
    pthread_mutex_lock(&к->мьютекс);
    while (к->занят) pthread_cond_wait(&к->условие, &к->мьютекс);
    к->слот = значение;
    к->занят = 1;
    pthread_cond_broadcast(&к->условие);
    pthread_mutex_unlock(&к->мьютекс);
}

static int64_t получить(канал *к) {
    pthread_mutex_lock(&к->мьютекс);
    while (!к->занят) pthread_cond_wait(&к->условие, &к->мьютекс);
    int64_t значение = к->слот;
    к->занят = 0;
    pthread_cond_broadcast(&к->условие);
    pthread_mutex_unlock(&к->мьютекс);
    return значение;
}

static void *отправитель(void *аргумент) {
    (void)аргумент;
    int64_t к = 1;
    while (к <= 50000) {
        отправить(&числа, к);
        к = к + 1;
    }
    return NULL;
}

static void *получатель(void *аргумент) {
    (void)аргумент;
    int64_t сумма = 0;
    int64_t к = 1;
    while (к <= 50000) {
        сумма = (сумма * 31 + получить(&числа)) % 1000000007;
        к = к + 1;
    }
    отправить(&итоги, сумма);
    return NULL;
}

int main(void) {
    pthread_t потоки[2];
    pthread_create(&потоки[0], NULL, отправитель, NULL);
    pthread_create(&потоки[1], NULL, получатель, NULL);
    pthread_join(потоки[0], NULL);
    pthread_join(потоки[1], NULL);
    printf("%lld\n", (long long)получить(&итоги));
    return 0;
}
