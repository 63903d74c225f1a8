// Entry of `плома_пакеты`.
int main() { return 0; }
