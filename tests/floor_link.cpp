// Nothing to run: the program exists to be linked (see tests/CMakeLists.txt).
int main() { return 0; }
