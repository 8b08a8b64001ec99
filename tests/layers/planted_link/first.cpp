// A planted body of one function: the symbols check must find it twice in the link.
int plantedAnswer() { return 1; }
