/* Turn-taking of the C twins of deterministic threads: a mutex, a condition variable and a turn
   variable. A thread registers before it starts, enters when the batch is complete and the turn is
   its own, yields by passing the turn to the next active thread and waiting for it back, and leaves
   by passing it on for good. Shared by the thread benchmark and the run-time suite. */
#include <pthread.h>

static pthread_mutex_t м = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t у = PTHREAD_COND_INITIALIZER;
static long ход = -1, зарегистрировано = 0;
static int активен[2];

static void зарегистрировать(long я) {
    pthread_mutex_lock(&м);
    активен[я] = 1;
    зарегистрировано++;
    pthread_cond_broadcast(&у);
    pthread_mutex_unlock(&м);
}

static long следующий(long я) {
    for (long шаг = 1; шаг <= зарегистрировано; шаг++) {
        long i = (я + шаг) % зарегистрировано;
        if (активен[i]) return i;
    }
    return -1;
}

static void войти(long я) {
    pthread_mutex_lock(&м);
    while (зарегистрировано < 2) pthread_cond_wait(&у, &м);
    while (!(ход == я || (ход == -1 && я == 0))) pthread_cond_wait(&у, &м);
    ход = я;
    pthread_mutex_unlock(&м);
}

static void уступить(long я) {
    pthread_mutex_lock(&м);
    ход = следующий(я);
    pthread_cond_broadcast(&у);
    while (ход != я) pthread_cond_wait(&у, &м);
    pthread_mutex_unlock(&м);
}

static void выйти(long я) {
    pthread_mutex_lock(&м);
    активен[я] = 0;
    ход = следующий(я);
    pthread_cond_broadcast(&у);
    pthread_mutex_unlock(&м);
}
