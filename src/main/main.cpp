// Entry of `запустить`.
int main() { return 0; }
