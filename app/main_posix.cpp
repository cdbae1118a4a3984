// Placeholder entry until the headless form is built.
int main() { return 0; }
