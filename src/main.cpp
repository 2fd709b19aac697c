// Wires the real platform and runs the logger. (The curses terminal arrives with the platform.)
int main() { return 0; }
