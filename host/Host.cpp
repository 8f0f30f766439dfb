// Defines one global integer, zero at start, and nothing else.
int tarnhost_placeholder;
