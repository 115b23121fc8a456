// The program that a room's link check builds: it only has to link.
int main() { return 0; }
