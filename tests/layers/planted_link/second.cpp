// The planted second body of the same function, in a library of its own.
int plantedAnswer() { return 2; }
