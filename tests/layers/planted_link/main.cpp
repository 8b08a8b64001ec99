// A program that links both planted bodies: link order decides which one runs.
int plantedAnswer();
int main() { return plantedAnswer() == 0; }
