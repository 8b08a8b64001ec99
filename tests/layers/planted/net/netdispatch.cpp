// A planted bare message number: the names check must report it.
void dispatch(int type) {
    switch (type) {
    case 16:
        break;
    }
}
