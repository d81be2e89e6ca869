// Foundation only: replaced by the Unix platform's entry point.
int main() { return 0; }
