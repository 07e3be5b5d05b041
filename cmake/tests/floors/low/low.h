/* Declares the lower floor's base value, which high_value builds on. */
int low_value();
