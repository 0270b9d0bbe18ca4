// Defines a single zero-initialised global with external linkage, and no functions.
int fx_placeholder_symbol;
