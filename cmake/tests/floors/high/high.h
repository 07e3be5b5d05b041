/* Declares the higher floor's value, built on the lower floor's. */
int high_value();
